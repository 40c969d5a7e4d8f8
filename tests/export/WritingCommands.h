#pragma once

#include "support/ScriptedSeam.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// The commands that write a file the clerk names, each as it starts up to its save dialog: every test of what
// such a write may meet runs the whole table.
namespace writingcommands {

// A command that writes a file the clerk names: how it starts, up to its save dialog.
struct Command {
    std::string name;
    const char* window;                            // stays open after a refusal
    const char* linkName;                          // a name of a type the command writes
    bool (*commandRefuses)(const QString& title);  // the command's own refusal, answering first
    QString commandMessage;
    std::function<void(ScriptedSeam&)> run;
    int questionsFirst = 0;  // messages answered OK before the save dialog
    // Empty: the command writes the name as typed; otherwise it adds the first of these types to a name that
    // has none of them, and only names of these types can name a file of the folder.
    QStringList types = {};
    // The command stores the choices it runs with before its dialog (the report's print settings): the
    // database's journal grows by that.
    bool storesChoicesFirst = false;
    // The caption of the menu command that starts it (ending in ": ", what the caption begins with); empty for one
    // started from another window.
    QString menu = {};
    // The command asks whether to replace a file that is there, about the name it writes, before it writes.
    bool asksToReplace = false;
    // The command's own question, after its dialog, whether to replace a file that is there (Yes goes on).
    QString replaceQuestion = {};
};

// Whether the last preview's Print printed or wrote the report.
inline bool previewPrinted = false;

inline void PrintTo(const Command& c, std::ostream* os)
{
    *os << c.name;
}

// Answers the command's questions before its save dialog, the dialog with `path`, and the question whether to
// replace a file of that name that is there, which names it as `asked` where that is given.
inline void answerUpToTheWrite(ScriptedSeam& seam, const Command& c, const QString& path, const QString& asked = {})
{
    for (int i = 0; i < c.questionsFirst; ++i)
        seam.answerMsgBox(vbOK);
    seam.answerFileDialog(path);
    const QFileInfo there(path);
    if (c.asksToReplace && (there.exists() || there.isSymLink()))
        seam.expectMsgBox((asked.isEmpty() ? path : asked) + " already exists.\nDo you want to replace it?",
                          vbYesNo + vbExclamation + vbDefaultButton2, vbYes, QString("Confirm Save As"));
}

// Every such command: the exports, the reports printed to a PDF file, each preview's Print, each code table.
std::vector<Command> commands();

}  // namespace writingcommands
