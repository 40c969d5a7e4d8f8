#pragma once

#include "platform/controls/DataControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

namespace platform {

// A label bound to a field of a data control: shows the current record's value (Null as empty) and
// raises Change when its text changes. setBinding(nullptr, "") clears the binding.
class BoundLabel : public QLabel, public BoundControl {
public:
    explicit BoundLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    ~BoundLabel() override;

    void setBinding(DataControl* source, const QString& field);
    DataControl* DataSource() const { return source_; }
    QString DataField() const { return field_; }
    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    void onChange(std::function<void()> handler) { change_ = std::move(handler); }

    void showRecord() override;

private:
    QPointer<DataControl> source_;
    QString field_;
    std::function<void()> change_;
};

// A text box bound to a field: shows the current record's value and raises Change (textChanged) when it
// changes; what the user typed is written into the record before the record moves (an empty text as
// Null). setBinding(nullptr, "") clears the binding.
class BoundTextBox : public QLineEdit, public BoundControl {
public:
    explicit BoundTextBox(QWidget* parent = nullptr);
    ~BoundTextBox() override;

    void setBinding(DataControl* source, const QString& field);
    DataControl* DataSource() const { return source_; }
    QString DataField() const { return field_; }
    // The user changed the text since the record was shown.
    bool DataChanged() const { return dataChanged_; }
    void setDataChanged(bool changed) { dataChanged_ = changed; }

    void showRecord() override;
    void writeRecord() override;

private:
    QPointer<DataControl> source_;
    QString field_;
    bool dataChanged_ = false;
};

// A multi-line text box bound to a field, with a vertical scroll bar: Return starts a new line, Tab and
// Shift+Tab leave the box, long lines wrap. Shows the current record's value with its line breaks and raises Change whenever
// its text changes (the program's writes included, a write of the same text excepted); what the user typed is
// written into the record before the record moves (an empty text as Null). setBinding(nullptr, "") clears
// the binding.
class BoundMemoBox : public QPlainTextEdit, public BoundControl {
public:
    explicit BoundMemoBox(QWidget* parent = nullptr);
    ~BoundMemoBox() override;

    void setBinding(DataControl* source, const QString& field);
    DataControl* DataSource() const { return source_; }
    QString DataField() const { return field_; }
    bool DataChanged() const { return dataChanged_; }
    void setDataChanged(bool changed) { dataChanged_ = changed; }

    // The text with its lines ended by CR LF, as the stored notes of the program have them.
    QString text() const;
    // The program's write: a new text raises Change, the same text nothing; it is no typing of the user. Lines
    // may end with CR LF, LF or CR.
    void setText(const QString& text);
    void onChange(std::function<void()> handler) { change_ = std::move(handler); }

    void showRecord() override;
    void writeRecord() override;

private:
    QPointer<DataControl> source_;
    QString field_;
    bool dataChanged_ = false;
    bool programWrites_ = false;
    std::function<void()> change_;
};

}  // namespace platform
