#pragma once

#include "main/CurrentSessionWindow.h"
#include "platform/controls/DataControl.h"
#include "platform/dao/Database.h"
#include "platform/files/filegate.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

class ExprtInd;
class FeeScheduleWizard;
namespace platform {
class LongRun;
}

// One row per twin: what sets one wizard apart from the other.
struct FeeScheduleWizardRow {
    const char* window;
    const char* caption;
    void (FeeScheduleWizard::*next)(const QString& key);  // what "Next >>" runs with the schedule key
};

// The one-page wizards that write one of the current session's five user fee schedules for an outside
// billing system: frmExportELIG (a Zuzizavoz worksheet) and frmExportWLT (a WLT fee file). The options name
// the schedules of the session current now, whose table the run writes out.
class FeeScheduleWizard : public platform::Form, public CurrentSessionWindow {
    Q_OBJECT
public:
    explicit FeeScheduleWizard(const FeeScheduleWizardRow& row);

    QGroupBox* Frame1;
    platform::ControlArray<QRadioButton> Option1;  // S1..S5, captioned with the session's names
    QLabel* Label1;                                // "Choose User Defined Schedule"
    platform::ControlArray<QPushButton> Command1;  // 0 Cancel, 1 "Next >>"

    void Form_Load() override;
    void Session_Change() override;
    void Command1_Click(int Index);
    // "s1name" .. "s5name" by the selected option.
    QString scheduleKey() const;

    // Zuzizavoz: the sheet of code, modifier and allowed amount.
    void ExportSheet(const QString& key);
    // WLT: the target (0 chosen, 1 not), then the file.
    void ExportWlt(const QString& key);
    int Prompt_File();
    void Create_Table(const QString& key);

    // Zuzizavoz: the data control through which the rows reach the sheet (index 1).
    platform::DataControl& Data(int Index);
    // WLT: the folder of the proposed name, kept while the window is loaded.
    QString exportFolder;
    QString chosenPath;

private:
    // The WLT file being written, from its naming on: the writer refuses one of the program's own files
    // before the export number is spent.
    std::unique_ptr<filegate::Writer> staged_;
    void wire();
    // The options take the current session's names of its schedules; "Error retrieving session information"
    // (false) when they cannot be read.
    bool ShowScheduleNames();
    void ReleaseSheet();
    dao::Recordset SourceRows();
    ExprtInd& ShowProgress(platform::LongRun& run, qint64 rows);

    const FeeScheduleWizardRow& row_;
    dao::Database conn_;  // the window's connection to the main database
    platform::DataControl data1_;
};

class frmExportELIG final : public FeeScheduleWizard {
    Q_OBJECT
public:
    frmExportELIG();
};

class frmExportWLT final : public FeeScheduleWizard {
    Q_OBJECT
public:
    frmExportWLT();
};
