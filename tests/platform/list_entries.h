#pragma once

// What a list box holds, for the tests of the list box and of the windows that fill one.

#include "platform/list_box.h"

#include <QListView>
#include <QStringList>

namespace orvane::testing
{

// Every entry of the list, in its order, as the list gives them one by one.
inline QStringList Entries(const platform::ListBox& list)
{
    QStringList entries;
    for (int i = 0; i < list.ListCount(); ++i) {
        entries.append(list.List(i));
    }
    return entries;
}

// The view under the list, as it is shown on the screen and read by screen readers: its rows are
// those the list has put in place so far, which the list's own reads bring up to date first.
inline const QListView& View(const platform::ListBox& list)
{
    return *qobject_cast<const QListView*>(list.Widget());
}

} // namespace orvane::testing
