#pragma once

#include "platform/dao/Error.h"
#include "platform/files/filegate.h"

#include <QPdfWriter>
#include <QString>
#include <memory>

namespace platform {

// A PDF file the clerk named, written whole or not at all. Its pages are painted on pdf(), which writes
// through a file of our own beside the file named, held in a buffer of our own and sent to the disk with the
// system's writes: every write the disk refuses or cuts short is seen there, with the system's cause (Qt's own
// PDF output to a file name reports its end as done whatever the disk did). commit() puts the file in the
// named file's place only when every byte reached the disk; any other end takes it away, and a file that was
// there stays as it was.
class PdfFile {
    // Only the program's printer writes one: every document it begins, it ends whole or gives up (Printer.h).
    friend class Printer;

public:
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    QPdfWriter& pdf() { return *pdf_; }
    // Sends what the pages painted so far wrote to the disk, once a page is done: false when the disk refused
    // it (failed()), so that a run stops at the page where it did.
    bool endPage();
    // A write has failed: the document cannot be whole.
    bool failed() const;
    // Why the file could not be written, as the clerk reads it (the disk's cause, naming the file named).
    dao::Error failure() const;
    // After the painter has ended: the file checked whole and put in place; otherwise given up and its
    // failure thrown.
    void commit();
    // Given up: nothing of it is left.
    void abandon();
    // Given up as the process ends, when the writer can no longer be deleted (its fonts are gone): the staged file
    // is taken away, and the writer let go as it stands.
    void leave();

private:
    // Throws the writer's refusal, or its error for a folder that takes no new file (filegate.h).
    explicit PdfFile(const QString& target);

    class Device;

    filegate::Writer staged_;
    std::unique_ptr<Device> file_;
    std::unique_ptr<QPdfWriter> pdf_;
};

}  // namespace platform
