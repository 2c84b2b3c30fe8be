#pragma once
#include "engine/Clipboard.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <utility>

namespace glimt::test {

// A clipboard whose answers the test gives when it likes; until then it has not answered, as
// an owner that hangs. Every question waits for its answer, as with the real clipboard, unless
// its asker gives it up: then its answer, given or not, goes nowhere.
class ScriptedClipboard : public IClipboard {
public:
    // Answers the questions given up too, as if their answers had been on their way already:
    // for the askers that must stand an answer they no longer wait for.
    bool AnswersGivenUp = false;
    int FormatQuestions = 0;
    QStringList Reads;
    QList<FormatsAnswer> PendingFormats;
    QList<DataAnswer> PendingData;

    ClipboardQuestion AskFormats(FormatsAnswer answer) override
    {
        ++FormatQuestions;
        const ClipboardQuestion question = Open();
        PendingFormats.append([this, question, answer = std::move(answer)](const QStringList& formats) {
            if (m_open.remove(question) || AnswersGivenUp)
                answer(formats);
        });
        return question;
    }
    ClipboardQuestion ReadFormat(const QString& format, DataAnswer answer) override
    {
        Reads.append(format);
        const ClipboardQuestion question = Open();
        PendingData.append([this, question, answer = std::move(answer)](const std::optional<QByteArray>& bytes) {
            if (m_open.remove(question) || AnswersGivenUp)
                answer(bytes);
        });
        return question;
    }
    void GiveUp(ClipboardQuestion question) override { m_open.remove(question); }
    void SetBitmap(const QImage&) override {}

    // Answers every question of its kind waiting now, oldest first.
    void AnswerFormats(const QStringList& formats)
    {
        for (const FormatsAnswer& a : std::exchange(PendingFormats, {}))
            a(formats);
    }
    void AnswerData(const std::optional<QByteArray>& bytes)
    {
        for (const DataAnswer& a : std::exchange(PendingData, {}))
            a(bytes);
    }
    // How many questions are neither answered nor given up.
    int OpenQuestions() const { return int(m_open.size()); }

private:
    ClipboardQuestion Open()
    {
        m_open.insert(++m_last);
        return m_last;
    }

    ClipboardQuestion m_last = 0;
    QSet<ClipboardQuestion> m_open;
};

} // namespace glimt::test
