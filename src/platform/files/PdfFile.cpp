#include "platform/files/PdfFile.h"

#include "platform/forms/guarded.h"

#include <QFile>
#include <QIODevice>
#include <QPdfWriter>
#include <new>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace platform {

// The staged file the PDF is written through. The painter's many small writes gather in a buffer that goes to
// the disk whenever it is full, at each page's end and at the close; the first write the disk refuses or cuts
// short is kept with the system's own cause (errno of that very write), and nothing is written after it.
class PdfFile::Device : public QIODevice {
public:
    explicit Device(QString path) : path_(std::move(path)) { buffer_.reserve(kBufferSize); }
    ~Device() override
    {
        cleanUp([this] { discard(); });
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The staged file opened for writing from its start; false with the cause kept.
    bool openFile()
    {
        fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) {
            keep(errno);
            return false;
        }
        return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    // What the buffer holds sent to the disk; false once any write has failed.
    bool send()
    {
        if (!failure_) {
            // A write that takes nothing without a cause is the disk's refusal too: writeError says what it can
            // find (a disk with no room left).
            if (const std::optional<int> failed = filegate::writeAll(fd_, buffer_.data(), buffer_.size()))
                keep(*failed);
        }
        buffer_.clear();
        return !failed();
    }
    // The file closed after what is held was sent; false when a write or the close failed.
    bool finish()
    {
        if (fd_ >= 0) {
            send();
            if (::close(fd_) != 0)
                keep(errno);
            fd_ = -1;
        }
        QIODevice::close();
        return !failed();
    }
    // Closed, what is held dropped: the file is given up.
    void discard()
    {
        buffer_.clear();
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        QIODevice::close();
    }
    void close() override { finish(); }
    const std::optional<dao::Error>& failure() const { return failure_; }
    // A write failed, or memory ran out on the way: the file cannot be whole.
    bool failed() const { return failure_.has_value() || shortOfMemory_; }
    bool shortOfMemory() const { return shortOfMemory_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Called by the toolkit's PDF engine: a failure is kept for the end of the document, never thrown into it.
    qint64 writeData(const char* data, qint64 len) override
    {
        try {
            const auto size = static_cast<std::size_t>(len);
            if (failed() || fd_ < 0 || (buffer_.size() + size > kBufferSize && !send()))
                return -1;
            // A write larger than the buffer goes to the disk at once; any other fits what the buffer holds already.
            if (size > kBufferSize) {
                if (const std::optional<int> refused = filegate::writeAll(fd_, data, size)) {
                    keep(*refused);
                    return -1;
                }
                return len;
            }
            buffer_.insert(buffer_.end(), data, data + len);
            return len;
        } catch (...) {
            shortOfMemory_ = true;
            return -1;
        }
    }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // The cause of the first failure; where no memory is left to say it, the shortage is kept instead.
    void keep(int systemError) noexcept
    {
        try {
            if (!failure_)
                failure_ = dao::writeError(path_, systemError);
        } catch (...) {
            shortOfMemory_ = true;
        }
    }

    QString path_;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::optional<dao::Error> failure_;
    bool shortOfMemory_ = false;
};

PdfFile::PdfFile(const QString& target) : staged_(target), file_(std::make_unique<Device>(staged_.path()))
{
    if (!file_->openFile())
        throw staged_.giveUp(*file_->failure());
    pdf_ = std::make_unique<QPdfWriter>(file_.get());
}

PdfFile::~PdfFile()
{
    cleanUp([this] { abandon(); });
}

bool PdfFile::endPage()
{
    return file_->send();
}

bool PdfFile::failed() const
{
    return file_->failed();
}

dao::Error PdfFile::failure() const
{
    if (!file_->failure() && file_->shortOfMemory())
        return dao::trapped(std::bad_alloc());
    return staged_.named(file_->failure().value_or(dao::writeError(staged_.path(), 0)));
}

void PdfFile::commit()
{
    pdf_.reset();
    if (!file_->finish()) {
        const dao::Error why = failure();
        abandon();
        throw why;
    }
    staged_.commit();
}

void PdfFile::leave()
{
    (void)pdf_.release();
    abandon();
}

void PdfFile::abandon()
{
    pdf_.reset();
    file_->discard();
    staged_.abandon();
}

}  // namespace platform
