#pragma once

#include <QTabBar>

namespace orvane::windows
{

// A tab strip: a row of tabs above a pane. The pane is only drawn; the controls that belong to a
// tab are the window's own, laid over the pane, and the window shows the ones of the selected
// tab.
class TabStrip final : public QTabBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TabStrip)
public:
    explicit TabStrip(QWidget* parent = nullptr);

    // The selected tab, counted from 1; 0 with no tab.
    int SelectedIndex() const { return currentIndex() + 1; }

signals:
    // A tab was selected, by mouse or keyboard; `index` counts from 1.
    void Click(int index);
    // A tab's access key (Alt and its underlined letter) was pressed, and that tab is selected.
    void AccessKey(int index);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvane::windows
