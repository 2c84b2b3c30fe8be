#pragma once
#include <QString>
#include <stdexcept>

namespace glimt {

// Base of the program's own failures. what() is the English text for logs; `Text()` is the
// user-visible message (already translated where a message key stood behind it).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& Text() const { return m_text; }

private:
    QString m_text;
};

// A file that cannot be opened, created, read or written (the platform's file errors).
// `Reason()` is the cause alone, in the system's words where the system gave one ("No space
// left on device"); empty where the text says no more than that the file failed.
class FileError : public Error {
public:
    FileError(const QString& text, const QString& path, const QString& reason = {})
        : Error(text), m_path(path), m_reason(reason)
    {
    }
    const QString& Path() const { return m_path; }
    const QString& Reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// A write whose new content has taken the file's place, but whose last step, making the new
// name itself safe on the disk, failed: the file holds what was written, yet a power loss may
// still bring the old content back. Callers take the file as written and pass the text on as
// a warning; it never says that the write failed.
class FileNotFlushed : public FileError {
public:
    using FileError::FileError;
};

} // namespace glimt
