#pragma once

#include "platform/controls/DataControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

namespace platform {

// The field of a data control that a bound control shows; the control is known to the data control while
// the binding lasts.
class Binding {
public:
    explicit Binding(BoundControl* control) : control_(control) {}
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    void set(DataControl* source, const QString& field);
    DataControl* source() const { return source_; }
    const QString& field() const { return field_; }
    // The field's value in the current record as text; empty without a current record or a readable value.
    QString shownText() const;
    // Writes the text into the current record (an empty text as Null); false where there is none.
    bool write(const QString& text);

private:
    BoundControl* control_;
    QPointer<DataControl> source_;
    QString field_;
};

// A label bound to a field of a data control: shows the current record's value (Null as empty) and
// raises Change when its text changes. setBinding(nullptr, "") clears the binding.
class BoundLabel : public QLabel, public BoundControl {
public:
    explicit BoundLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    void setBinding(DataControl* source, const QString& field);
    DataControl* DataSource() const { return binding_.source(); }
    QString DataField() const { return binding_.field(); }
    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    void onChange(std::function<void()> handler) { change_ = std::move(handler); }

    void showRecord() override;
    DataControl* boundTo() const override { return binding_.source(); }

private:
    Binding binding_{this};
    std::function<void()> change_;
};

// A text box bound to a field: shows the current record's value and raises Change (textChanged) when it
// changes; what the user typed is written into the record before the record moves (an empty text as
// Null). setBinding(nullptr, "") clears the binding.
class BoundTextBox : public QLineEdit, public BoundControl {
public:
    explicit BoundTextBox(QWidget* parent = nullptr);

    void setBinding(DataControl* source, const QString& field);
    DataControl* DataSource() const { return binding_.source(); }
    QString DataField() const { return binding_.field(); }
    // The user changed the text since the record was shown.
    bool DataChanged() const { return dataChanged_; }
    void setDataChanged(bool changed) { dataChanged_ = changed; }

    void showRecord() override;
    void writeRecord() override;
    DataControl* boundTo() const override { return binding_.source(); }

private:
    Binding binding_{this};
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

    void setBinding(DataControl* source, const QString& field);
    DataControl* DataSource() const { return binding_.source(); }
    QString DataField() const { return binding_.field(); }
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
    DataControl* boundTo() const override { return binding_.source(); }

private:
    Binding binding_{this};
    bool dataChanged_ = false;
    bool programWrites_ = false;
    std::function<void()> change_;
};

// What the window's bound controls hold is written into their records before the window goes: a grid's open
// cell edit is taken into its row (DBGrid::takeEdit), and every data control that a bound box shows writes once
// (DataControl::writeBoundOrTell). The registry runs it as any window unloads, and the end of the run for every
// window still loaded.
void writeBoundControls(QWidget& window);

}  // namespace platform
