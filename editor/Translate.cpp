/*
 * Walks a widget tree and replaces its user-visible texts with those read from a TLanguage, using
 * each current text as the fallback when the language has no entry. TranslateComponent visits
 * objects depth first, and TranslateObject sets captions, hints, combo items and tab texts by each
 * object's class. Objects named "frm..." start a new section for the keys of the objects after
 * them. Action managers also have the submenu titles of their bars numbered and translated,
 * through the shared MenuCounter.
 */
#include "editor/Translate.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace glimt {

QList<QWidget*> TActionManager::ActionBars() const
{
    QList<QWidget*> bars;
    // Bars that have been destroyed meanwhile are left out.
    for (const QPointer<QWidget>& bar : m_bars)
        if (bar)
            bars.append(bar.data());
    return bars;
}

namespace {

bool IsForm(const QObject* object)
{
    return object->isWidgetType() && object->objectName().startsWith(QLatin1String("frm"));
}

// One text with its getter and setter: looked up only when not empty.
template <class Get, class Set>
void TranslateText(const TLanguage& lang, const QString& section, const QString& key, Get get, Set set)
{
    // An empty text is never looked up, so it stays empty.
    const QString text = get();
    if (!text.isEmpty())
        set(lang.ReadString(section, key, text));
}

// An action's tool tip falls back to its text when none is set; only a tool tip of its own is
// translated, so that the fallback keeps following the translated text.
bool HasOwnToolTip(const QAction* action)
{
    // A fresh action with the same text shows the tool tip Qt derives from that text; a differing
    // tip was set on its own.
    QAction probe(action->text());
    return action->toolTip() != probe.toolTip();
}

QTabWidget* TabWidgetOfPage(QWidget* page)
{
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

void TranslateWidgetHint(const TLanguage& lang, const QString& section, QWidget* w)
{
    TranslateText(lang, section, HintKey(w->objectName()), [w] { return w->toolTip(); },
                  [w](const QString& t) { w->setToolTip(t); });
}

// The texts of one object, by its class.
void TranslateObject(const TLanguage& lang, const QString& section, QObject* object)
{
    // Objects marked as filled at run time keep their texts.
    if (object->property(kRunTimeText).toBool())
        return;
    const QString name = object->objectName();
    auto translateCaption = [&](auto get, auto set) { TranslateText(lang, section, CaptionKey(name), get, set); };

    if (auto* action = qobject_cast<QAction*>(object)) {
        // Decided before the text is translated, while the tool tip still matches the text it was
        // made from.
        const bool ownTip = HasOwnToolTip(action);
        translateCaption([action] { return action->text(); },
                         [action](const QString& t) { action->setText(t); });
        if (ownTip)
            TranslateText(lang, section, HintKey(name), [action] { return action->toolTip(); },
                          [action](const QString& t) { action->setToolTip(t); });
        return;
    }
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return;

    if (IsForm(w)) {
        translateCaption([w] { return w->windowTitle(); },
                         [w](const QString& t) { w->setWindowTitle(t); });
        TranslateWidgetHint(lang, section, w);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        translateCaption([button] { return button->text(); },
                         [button](const QString& t) { button->setText(t); });
        TranslateWidgetHint(lang, section, w);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        translateCaption([label] { return label->text(); },
                         [label](const QString& t) { label->setText(t); });
        TranslateWidgetHint(lang, section, w);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        translateCaption([group] { return group->title(); },
                         [group](const QString& t) { group->setTitle(t); });
        TranslateWidgetHint(lang, section, w);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        TranslateWidgetHint(lang, section, w);
        // Item texts are keyed by index, so items added at run time (kRunTimeItems) are skipped
        // entirely.
        const int current = combo->currentIndex();
        const bool runTimeItems = combo->property(kRunTimeItems).toBool();
        for (int k = 0; k < combo->count() && !runTimeItems; ++k)
            combo->setItemText(k, lang.ReadString(section, ItemKey(name, k), combo->itemText(k)));
        combo->setCurrentIndex(current);
    } else if (qobject_cast<QAbstractSlider*>(w) || w->property(kTranslatedHint).toBool()) {
        TranslateWidgetHint(lang, section, w);
    }

    // A tab page's tab text and tab tool tip are keyed by the page's own name, whatever class the
    // page is.
    if (QTabWidget* tabs = TabWidgetOfPage(w)) {
        const int i = tabs->indexOf(w);
        translateCaption([tabs, i] { return tabs->tabText(i); },
                         [tabs, i](const QString& t) { tabs->setTabText(i, t); });
        TranslateText(lang, section, HintKey(name), [tabs, i] { return tabs->tabToolTip(i); },
                      [tabs, i](const QString& t) { tabs->setTabToolTip(i, t); });
    }
}

void TranslateChildren(TLanguage& lang, const QString& section, QObject* owner, bool switchToForms);

// `working` is the caller's variable, so a form's name set here stays the section for the siblings
// after it in the same loop too.
void TranslateComponent(TLanguage& lang, QString& working, QObject* object, bool switchToForms)
{
    if (switchToForms && IsForm(object))
        working = object->objectName();
    if (auto* manager = qobject_cast<TActionManager*>(object))
        TranslateActionBars(manager->ActionBars(), lang);
    TranslateObject(lang, working, object);
    // Below the top level, forms always switch the section.
    TranslateChildren(lang, working, object, true);
}

void TranslateChildren(TLanguage& lang, const QString& section, QObject* owner, bool switchToForms)
{
    // One section shared by all siblings.
    QString working = section;
    const QObjectList children = owner->children();
    for (QObject* child : children)
        TranslateComponent(lang, working, child, switchToForms);
}

void TranslateMenu(TLanguage& lang, const QList<QAction*>& items)
{
    // Counted once per action list, depth first: for a bar with File and Edit submenus, the bar is
    // 1, File's title is key (1,0) and its items are 2, Edit is (1,1) and its items are 3.
    ++lang.MenuCounter;
    for (int j = 0; j < items.size(); ++j) {
        QMenu* sub = items[j]->menu();
        if (!sub)
            continue;
        sub->setTitle(lang.ReadString(QStringLiteral("Menu"), MenuKey(lang.MenuCounter, j), sub->title()));
        TranslateMenu(lang, sub->actions());
    }
}

} // namespace

void TranslateForm(QWidget* form, TLanguage& lang)
{
    // The form itself is visited, so a form named "frm..." translates under its own name; anything
    // else starts under "APP".
    QString working = QStringLiteral("APP");
    TranslateComponent(lang, working, form, true);
}

void TranslateForm(const QString& section, QWidget* form, TLanguage& lang)
{
    // Direct children of `form` keep `section` even if they are forms; their descendants may
    // switch.
    TranslateChildren(lang, section, form, false);
}

void TranslateActionBars(const QList<QWidget*>& bars, TLanguage& lang)
{
    // Restarting at zero gives each menu the same number on every pass, as long as the bars and
    // menus are unchanged.
    lang.MenuCounter = 0;
    for (QWidget* bar : bars)
        TranslateMenu(lang, bar->actions());
}

} // namespace glimt
