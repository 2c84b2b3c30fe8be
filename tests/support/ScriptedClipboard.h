#pragma once
#include "engine/Clipboard.h"

#include <QStringList>
#include <utility>

namespace glimt::test {

// A clipboard whose answers the test gives when it likes; until then it has not answered, as
// an owner that hangs. Only the latest question of each kind waits for its answer.
class ScriptedClipboard : public IClipboard {
public:
    int FormatQuestions = 0;
    QStringList Reads;
    FormatsAnswer PendingFormats;
    DataAnswer PendingData;

    void AskFormats(FormatsAnswer answer) override
    {
        ++FormatQuestions;
        PendingFormats = std::move(answer);
    }
    void ReadFormat(const QString& format, DataAnswer answer) override
    {
        Reads.append(format);
        PendingData = std::move(answer);
    }
    void SetBitmap(const QImage&) override {}

    void AnswerFormats(const QStringList& formats)
    {
        if (FormatsAnswer a = std::exchange(PendingFormats, nullptr))
            a(formats);
    }
    void AnswerData(const std::optional<QByteArray>& bytes)
    {
        if (DataAnswer a = std::exchange(PendingData, nullptr))
            a(bytes);
    }
};

} // namespace glimt::test
