#include "platform/controls/BoundControls.h"

#include "platform/controls/DBGrid.h"
#include "platform/dao/RecordEdit.h"
#include "platform/forms/guarded.h"

#include <algorithm>

namespace platform {

namespace {

// The field's value in the current record, or nothing when there is no current record.
std::optional<dao::Variant> currentValue(DataControl* source, const QString& field)
{
    if (!source || field.isEmpty() || !source->hasRecordset())
        return std::nullopt;
    dao::Recordset& rs = source->Recordset();
    if (!rs.hasCurrentRecord())
        return std::nullopt;
    return rs.Fields(field).Value();
}

}  // namespace

Binding::~Binding()
{
    if (source_)
        source_->unbind(control_);
}

void Binding::set(DataControl* source, const QString& field)
{
    if (source_)
        source_->unbind(control_);
    source_ = source;
    field_ = field;
    if (source_ && !field_.isEmpty())
        source_->bind(control_);
}

QString Binding::shownText() const
{
    try {
        const std::optional<dao::Variant> v = currentValue(source_, field_);
        return v ? v->toString() : QString();
    } catch (const dao::Error&) {  // narrow: a value that cannot be read
        return {};
    }
}

bool Binding::write(const QString& text)
{
    if (!currentValue(source_, field_))
        return false;
    dao::Recordset& rs = source_->Recordset();
    dao::RecordEdit edit(rs);
    rs.Fields(field_).setValue(text.isEmpty() ? dao::Variant::null() : dao::Variant(text));
    edit.Update();
    return true;
}

void BoundLabel::setBinding(DataControl* source, const QString& field)
{
    binding_.set(source, field);
}

void BoundLabel::setCaption(const QString& caption)
{
    if (caption == text())
        return;
    setText(caption);
    if (change_)
        guarded(change_);
}

void BoundLabel::showRecord()
{
    setCaption(binding_.shownText());
}

BoundTextBox::BoundTextBox(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { dataChanged_ = true; });
}

void BoundTextBox::setBinding(DataControl* source, const QString& field)
{
    dataChanged_ = false;
    binding_.set(source, field);
}

void BoundTextBox::showRecord()
{
    const QString shown = binding_.shownText();
    if (shown != text())
        setText(shown);
    dataChanged_ = false;
}

void BoundTextBox::writeRecord()
{
    if (dataChanged_ && binding_.write(text()))
        dataChanged_ = false;
}

BoundMemoBox::BoundMemoBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!programWrites_)
            dataChanged_ = true;
        if (change_)
            guarded(change_);
    });
}

void BoundMemoBox::setBinding(DataControl* source, const QString& field)
{
    dataChanged_ = false;
    binding_.set(source, field);
}

namespace {

// The box holds its lines ended by LF alone.
QString shownLines(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

QString BoundMemoBox::text() const
{
    QString t = toPlainText();
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void BoundMemoBox::setText(const QString& text)
{
    const QString lines = shownLines(text);
    if (lines == toPlainText())
        return;
    const bool before = programWrites_;
    programWrites_ = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{programWrites_, before};
    setPlainText(lines);
}

void BoundMemoBox::showRecord()
{
    setText(binding_.shownText());
    dataChanged_ = false;
}

void BoundMemoBox::writeRecord()
{
    if (dataChanged_ && binding_.write(text()))
        dataChanged_ = false;
}

void writeBoundControls(QWidget& window)
{
    // The program's own lists of its grids and data controls are walked, never the toolkit's widget trees: they
    // need no memory, which the end of a run that ran short of it may not have. A window owned by this one holds
    // its own controls and writes them as it goes itself. Each grid or data control is written once, taken one at
    // a time from the start of its list again: the writing runs the program's code, which may make or delete
    // others.
    const auto own = [&window](const QWidget& w) { return w.window() == &window; };
    const unsigned grids = DBGrid::Live::newRound();
    // The grids first: a row written through a bound box is shown again in its grid, open editor included.
    while (DBGrid* grid = DBGrid::Live::firstUnmarked(grids, own))
        grid->takeEdit();
    const unsigned sources = DataControl::Live::newRound();
    while (DataControl* source =
               DataControl::Live::firstUnmarked(sources, [&window](const DataControl& d) { return d.boundIn(window); }))
        source->writeBoundOrTell();
}

}  // namespace platform
