#include "platform/files/PdfFile.h"

#include <QFile>
#include <QPdfWriter>

namespace platform {

// The file the PDF is written through, unbuffered: each write reaches the disk at once, and the first one
// the disk refuses (or cuts short) is kept with its cause, whatever the device does after.
class PdfFile::Device : public QFile {
public:
    using QFile::QFile;
    const std::optional<dao::Error>& failure() const { return failure_; }
    void fail() { failure_ = dao::writeError(fileName(), *this); }

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        const qint64 written = failure_ ? -1 : QFile::writeData(data, len);
        if (written != len && !failure_)
            fail();
        return written;
    }

private:
    std::optional<dao::Error> failure_;
};

PdfFile::PdfFile(const QString& target)
    : staged_(target, filegate::Writer::Leftover::None), file_(std::make_unique<Device>(staged_.path()))
{
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        file_->fail();
        throw staged_.giveUp(*file_->failure());
    }
    pdf_ = std::make_unique<QPdfWriter>(file_.get());
}

PdfFile::~PdfFile()
{
    abandon();
}

bool PdfFile::failed() const
{
    return file_->failure().has_value();
}

dao::Error PdfFile::failure() const
{
    return staged_.named(file_->failure().value_or(dao::writeError(staged_.path(), *file_)));
}

void PdfFile::commit()
{
    pdf_.reset();
    if (!failed() && file_->isOpen()) {
        file_->close();
        if (file_->error() != QFileDevice::NoError)
            file_->fail();
    }
    if (failed()) {
        const dao::Error why = failure();
        abandon();
        throw why;
    }
    staged_.commit();
}

void PdfFile::abandon()
{
    pdf_.reset();
    file_->close();
    staged_.abandon();
}

}  // namespace platform
