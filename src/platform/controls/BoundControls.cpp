#include "platform/controls/BoundControls.h"

#include "platform/dao/RecordEdit.h"
#include "platform/forms/guarded.h"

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

BoundLabel::~BoundLabel()
{
    if (source_)
        source_->unbind(this);
}

void BoundLabel::setBinding(DataControl* source, const QString& field)
{
    if (source_)
        source_->unbind(this);
    source_ = source;
    field_ = field;
    if (source_ && !field_.isEmpty())
        source_->bind(this);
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
    std::optional<dao::Variant> v;
    try {
        v = currentValue(source_, field_);
    } catch (const dao::Error&) {
        v.reset();
    }
    setCaption(v ? v->toString() : QString());
}

BoundTextBox::BoundTextBox(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { dataChanged_ = true; });
}

BoundTextBox::~BoundTextBox()
{
    if (source_)
        source_->unbind(this);
}

void BoundTextBox::setBinding(DataControl* source, const QString& field)
{
    if (source_)
        source_->unbind(this);
    source_ = source;
    field_ = field;
    dataChanged_ = false;
    if (source_ && !field_.isEmpty())
        source_->bind(this);
}

void BoundTextBox::showRecord()
{
    std::optional<dao::Variant> v;
    try {
        v = currentValue(source_, field_);
    } catch (const dao::Error&) {
        v.reset();
    }
    const QString shown = v ? v->toString() : QString();
    if (shown != text())
        setText(shown);
    dataChanged_ = false;
}

void BoundTextBox::writeRecord()
{
    if (!dataChanged_ || !currentValue(source_, field_))
        return;
    dao::Recordset& rs = source_->Recordset();
    dao::RecordEdit edit(rs);
    rs.Fields(field_).setValue(text().isEmpty() ? dao::Variant::null() : dao::Variant(text()));
    edit.Update();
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

BoundMemoBox::~BoundMemoBox()
{
    if (source_)
        source_->unbind(this);
}

void BoundMemoBox::setBinding(DataControl* source, const QString& field)
{
    if (source_)
        source_->unbind(this);
    source_ = source;
    field_ = field;
    dataChanged_ = false;
    if (source_ && !field_.isEmpty())
        source_->bind(this);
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
    std::optional<dao::Variant> v;
    try {
        v = currentValue(source_, field_);
    } catch (const dao::Error&) {
        v.reset();
    }
    setText(v ? v->toString() : QString());
    dataChanged_ = false;
}

void BoundMemoBox::writeRecord()
{
    if (!dataChanged_ || !currentValue(source_, field_))
        return;
    dao::Recordset& rs = source_->Recordset();
    dao::RecordEdit edit(rs);
    const QString typed = text();
    rs.Fields(field_).setValue(typed.isEmpty() ? dao::Variant::null() : dao::Variant(typed));
    edit.Update();
    dataChanged_ = false;
}

}  // namespace platform
