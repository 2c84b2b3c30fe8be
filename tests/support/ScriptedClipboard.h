#pragma once
#include "engine/Clipboard.h"

#include <QList>
#include <QStringList>
#include <utility>

namespace glimt::test {

// A clipboard whose answers the test gives when it likes; until then it has not answered, as
// an owner that hangs. Every question waits for its answer, as with the real clipboard.
class ScriptedClipboard : public IClipboard {
public:
    int FormatQuestions = 0;
    QStringList Reads;
    QList<FormatsAnswer> PendingFormats;
    QList<DataAnswer> PendingData;

    void AskFormats(FormatsAnswer answer) override
    {
        ++FormatQuestions;
        PendingFormats.append(std::move(answer));
    }
    void ReadFormat(const QString& format, DataAnswer answer) override
    {
        Reads.append(format);
        PendingData.append(std::move(answer));
    }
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
};

} // namespace glimt::test
