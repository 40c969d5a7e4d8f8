#include "platform/controls/DataControl.h"

#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace platform {

DataControl::DataControl(QObject* parent) : QObject(parent) {}

DataControl::~DataControl()
{
    cleanUp([this] { rs_.unsubscribe(this); });  // copies of the recordset may outlive the control
}

void DataControl::setDatabaseName(const QString& path)
{
    if (path == databaseName_ && db_.isOpen())
        return;
    databaseName_ = path;
    db_ = dao::Database();
    ownDb_ = false;
}

void DataControl::setReadOnly(bool readOnly)
{
    if (readOnly == readOnly_)
        return;
    readOnly_ = readOnly;
    if (!ownDb_)
        db_ = dao::Database();
}

void DataControl::setDatabase(const dao::Database& db)
{
    db_ = db;
    databaseName_ = db.Name();
    ownDb_ = true;
}

dao::Database& DataControl::Database()
{
    if (!db_.isOpen()) {
        // A name without a folder is found in the current folder, which the program keeps as its own.
        db_ = dao::OpenDatabase(QDir::current().absoluteFilePath(databaseName_), false, readOnly_, connect_);
    }
    return db_;
}

void DataControl::setRecordSource(const QString& source, std::vector<dao::Variant> params)
{
    recordSource_ = source;
    params_ = std::move(params);
}

void DataControl::Refresh()
{
    if (rs_.isOpen())
        beforeMove();
    if (refreshDriverTable())
        return;
    if (rowsStillCurrent()) {
        rs_.Rewind();
    } else {
        readFrom_.reset();
        dao::Database& db = Database();
        dao::Recordset opened = db.OpenRecordset(recordSource_, params_);
        hold(opened);
        readFrom_ = ReadFrom{db.handle(), recordSource_, params_, db.changeStamp()};
    }
    emit refreshed();
    raiseReposition();
}

bool DataControl::rowsStillCurrent()
{
    if (!readFrom_ || !rs_.isOpen() || !db_.isOpen() || db_.handle() != readFrom_->db)
        return false;
    if (recordSource_ != readFrom_->source || params_.size() != readFrom_->params.size())
        return false;
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (params_[i].type() != readFrom_->params[i].type() || params_[i] != readFrom_->params[i])
            return false;
    // A query whose rows change with the clock or by chance is read every time.
    static const QRegularExpression varying(QStringLiteral(R"(\brandom(blob)?\s*\(|'now'|\bcurrent_(date|time))"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (varying.match(recordSource_).hasMatch())
        return false;
    try {
        // The recordset closed through a copy of its handle reads again.
        rs_.source();
        return db_.changeStamp() == readFrom_->stamp;
    } catch (const dao::Error&) {  // narrow: a recordset that cannot be read
        return false;
    }
}

void DataControl::hold(const dao::Recordset& rs)
{
    rs_.unsubscribe(this);
    rs_ = rs;
    if (rs_.isOpen())
        rs_.subscribe(this);
}

dao::Recordset& DataControl::Recordset()
{
    if (!rs_.isOpen())
        throw dao::Error(3420, QStringLiteral("Object invalid or no longer set."));
    return rs_;
}

void DataControl::UpdateRecord()
{
    beforeMove();
}

bool DataControl::writeBoundOrTell()
{
    try {
        UpdateRecord();
        return true;
    } catch (...) {
        const dao::Error e = dao::trapped();
        seam().MsgBox(e.description, vbOKOnly);
        return false;
    }
}

void DataControl::showBound()
{
    // What a bound box holds that was typed and not yet written goes into the record first: showing the record
    // again would take it back.
    writeBoundOrTell();
    const std::vector<BoundControl*> controls = bound_;
    for (BoundControl* c : controls)
        c->showRecord();
}

void DataControl::bind(BoundControl* control)
{
    if (std::find(bound_.begin(), bound_.end(), control) == bound_.end())
        bound_.push_back(control);
    if (rs_.isOpen())
        control->showRecord();
}

bool DataControl::boundIn(const QWidget& window) const noexcept
{
    for (const BoundControl* control : bound_)
        if (const auto* w = dynamic_cast<const QWidget*>(control); w && w->window() == &window)
            return true;
    return false;
}

void DataControl::unbind(BoundControl* control) noexcept
{
    bound_.erase(std::remove(bound_.begin(), bound_.end(), control), bound_.end());
}

void DataControl::beforeMove()
{
    if (writing_ || !rs_.isOpen())
        return;
    writing_ = true;
    writtenRow_.reset();
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{writing_};
    const std::vector<BoundControl*> controls = bound_;
    for (BoundControl* c : controls)
        c->writeRecord();
    if (writtenRow_)
        emit rowWritten(static_cast<int>(*writtenRow_));  // once, for what every bound control wrote
}

void DataControl::moved(bool changed)
{
    if (changed)
        raiseReposition();
}

void DataControl::written(qint64 position)
{
    if (writing_) {
        writtenRow_ = position;  // a bound control writing its value: the others keep what they hold
        return;
    }
    emit rowWritten(static_cast<int>(position));
    showBound();
}

void DataControl::deleted()
{
    emit refreshed();
}

void DataControl::requeried()
{
    emit refreshed();
    raiseReposition();
}

void DataControl::Reread()
{
    if (rs_.isOpen())
        rs_.Reread();
}

void DataControl::reread(bool sameRecord)
{
    // The grid keeps its columns and reads its cells anew.
    emit rowWritten(-1);
    if (sameRecord) {
        showBound();
        emit repositioned();
    } else {
        raiseReposition();
    }
}

void DataControl::raiseReposition()
{
    const std::vector<BoundControl*> controls = bound_;
    for (BoundControl* c : controls)
        c->showRecord();
    emit repositioned();
    if (reposition_)
        guarded(reposition_);
}

}  // namespace platform
