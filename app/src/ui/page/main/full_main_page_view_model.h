#pragma once

// The full edition's main page: which tab of the tab column is highlighted, and the groups of
// tabs the column shows for the brand.

#include "ui/mvvm/base_view_model.h"

#include <QVariantList>

namespace stelo {

class FullMainPageViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    // A FullPageTab value; its position is the shell's branch index.
    Q_PROPERTY(int selectTab READ selectTab WRITE setSelectTab NOTIFY selectTabChanged)
    // tabGroups() in the current language; it changes with the language.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)

public:
    explicit FullMainPageViewModel(QObject *parent = nullptr);

    Q_INVOKABLE void init();

    int selectTab() const { return m_selectTab; }
    // Notifies on every call, also with the tab already selected.
    void setSelectTab(int tab);

    // The column's groups, in order: {icon, title, tabs: [{tab, text}]}. The video group shows
    // only where the brand has the video section.
    static QVariantList tabGroups();
    QVariantList groups() const { return tabGroups(); }

signals:
    void selectTabChanged();
    void groupsChanged();

private:
    int m_selectTab = 0;
};

} // namespace stelo
