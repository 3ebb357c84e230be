#pragma once

// What a list box holds, for the tests of the list box and of the windows that fill one.

#include "platform/list_box.h"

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

} // namespace orvane::testing
