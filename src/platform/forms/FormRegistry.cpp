/*
 * Keeps each window class's single instance in a list of entries (class, guarded pointer) and runs
 * its load, unload and activation events in order. The get<T>() template, and getByName through a
 * name table filled at start-up, create and load a window. Unload unregisters it and defers its
 * deletion. Each Form's destruction calls destroying, so entries never outlive their windows; a
 * flag covers windows destroyed after the registry itself.
 */
#include "platform/forms/FormRegistry.h"

#include "platform/controls/BoundControls.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {
// False once the registry itself is gone: windows destroyed at the very end of the run find nothing to leave.
bool registryAlive = false;
}  // namespace

FormRegistry& forms()
{
    // A function-local static: it is built on first call and destroyed at program exit, when the
    // destructor clears registryAlive.
    static FormRegistry registry;
    return registry;
}

FormRegistry::FormRegistry()
{
    registryAlive = true;
}

FormRegistry::~FormRegistry()
{
    registryAlive = false;
}

void FormRegistry::destroying(Form& form) noexcept
{
    if (registryAlive)
        forms().forget(form);
}

Form* FormRegistry::mainForm() const
{
    return loadedByName(QStringLiteral("frmMain"));
}

namespace {
struct NamedForm {
    QString name;
    std::type_index type;
    FormRegistry::Loader loader;
};
std::vector<NamedForm>& namedForms()
{
    // A function-local static, so names registered by KELVA_FORM_NAME during other files' static
    // initialization find the table already built.
    static std::vector<NamedForm> table;
    return table;
}
const NamedForm* namedForm(const QString& name)
{
    // The match ignores case and is a linear scan; with duplicate names the first registered wins.
    for (const NamedForm& n : namedForms())
        if (n.name.compare(name, Qt::CaseInsensitive) == 0)
            return &n;
    return nullptr;
}
}  // namespace

void FormRegistry::registerName(const char* name, std::type_index type, Loader loader)
{
    namedForms().push_back(NamedForm{QString::fromLatin1(name), type, loader});
}

bool FormRegistry::hasName(const QString& name)
{
    return namedForm(name) != nullptr;
}

QStringList FormRegistry::names()
{
    QStringList out;
    for (const NamedForm& n : namedForms())
        out << n.name;
    return out;
}

Form* FormRegistry::getByName(const QString& name)
{
    const NamedForm* n = namedForm(name);
    return n ? &n->loader(*this) : nullptr;
}

Form* FormRegistry::loadedByName(const QString& name) const
{
    const NamedForm* n = namedForm(name);
    return n ? find(n->type) : nullptr;
}

Form* FormRegistry::find(std::type_index type) const
{
    // The guarded pointer nulls itself when its window is deleted, so a stale entry is skipped
    // rather than returned.
    for (const Entry& e : entries_)
        if (e.type == type && e.form)
            return e.form.data();
    return nullptr;
}

void FormRegistry::add(std::type_index type, Form* form)
{
    entries_.push_back(Entry{type, form});
}

void FormRegistry::load(Form& form)
{
    // loaded_ goes true before the events, so an Unload called from within Form_Load acts instead
    // of returning at once.
    form.loaded_ = true;
    guarded([&form] { form.Form_Initialize(); });
    guarded([&form] { form.Form_Load(); });
}

void FormRegistry::adopt(Form& form)
{
    // A window already listed is not added twice, and one already loaded is not loaded again.
    if (std::none_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.form == &form; }))
        add(typeid(form), &form);
    if (!form.loaded_)
        load(form);
}

void FormRegistry::forget(Form& form) noexcept
{
    // Entries of windows already deleted are pruned on the same pass.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.form.isNull() || e.form == &form; }),
                   entries_.end());
    if (active_ == &form)
        active_.clear();
}

bool FormRegistry::Unload(Form& form, int mode)
{
    // This also stops a second Unload that starts while one is still running.
    if (form.unloading_ || !form.loaded_)
        return true;
    // What the window's bound boxes hold goes into their records first, whatever the unload's cause, as a data
    // control writes its record when its window unloads.
    guarded([&form] { writeBoundControls(form); });
    int cancel = 0;
    guarded([&] { form.Form_QueryUnload(cancel, mode); });
    if (cancel != 0)
        return false;
    guarded([&] { form.Form_Unload(cancel); });
    if (cancel != 0)
        return false;
    // unloading_ is set before hiding, so an Unload reached from hide's events returns at once.
    form.unloading_ = true;
    forget(form);
    form.hide();
    form.loaded_ = false;
    emit form.modalEnded();
    emit form.unloaded();
    // Unload Me runs inside the window's own procedure, which goes on after it: delete later.
    form.deleteLater();
    return true;
}

std::vector<Form*> FormRegistry::loaded() const
{
    std::vector<Form*> out;
    for (const Entry& e : entries_)
        if (e.form && e.form->loaded_)
            out.push_back(e.form.data());
    return out;
}

bool FormRegistry::unloadAll(int mode)
{
    std::vector<Form*> all = loaded();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        // An earlier window's unload handlers may delete this one; the guarded pointer then reads
        // null and it is skipped.
        QPointer<Form> f = *it;
        if (f && !Unload(*f, mode))
            return false;
    }
    return true;
}

void FormRegistry::writeEveryWindowsBound()
{
    // Without a list of them, which the end of a run short of memory may not have room for.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const QPointer<Form> form = entries_[i].form;
        if (form && form->loaded_)
            guarded([&form] { writeBoundControls(*form); });
    }
}

void FormRegistry::discardAll()
{
    std::vector<Entry> all;
    // Emptying entries_ before the deletes means the forget run from each destructor finds nothing
    // left to erase.
    all.swap(entries_);
    active_.clear();
    for (Entry& e : all)
        if (e.form) {
            e.form->unloading_ = true;
            e.form->loaded_ = false;
            e.form->hide();
            delete e.form.data();
        }
}

void FormRegistry::activated(Form& form)
{
    if (active_ == &form)
        return;
    QPointer<Form> previous = active_;
    // active_ changes before Deactivate runs, so activeForm() already names the new window inside
    // that handler.
    active_ = &form;
    if (previous && previous->loaded_)
        guarded([&] { previous->Form_Deactivate(); });
    QPointer<Form> self = &form;
    if (self && self->loaded_) {
        // The outer activating window is restored afterwards, so nested activations unwind
        // correctly.
        const QPointer<Form> outer = std::exchange(activating_, self);
        guarded([&] { self->Form_Activate(); });
        activating_ = outer;
    }
}

}  // namespace platform
