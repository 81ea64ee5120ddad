#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "samples/KeymapLayout.h"

// The keyboard picture under the sample list: the 128 MIDI notes with each valid entry's key range as a
// bar above them, its root key marked, overlapping ranges on lanes of their own and uncovered keys hatched.
// It draws only what LayOutKeymap computed; a click on a bar asks for that bar's row.
class CKeymapView : public QWidget {
    Q_OBJECT
  public:
    explicit CKeymapView(QWidget* parent = nullptr);

    // The bars and, per list row, the entry's name for labels and tooltips.
    void SetLayout(const KeymapLayout& layout, const QStringList& names);
    void SetSelectedRow(int row);
    const KeymapLayout& Layout() const { return m_layout; }
    int SelectedRow() const { return m_nSelectedRow; }

    // Where things are drawn at the present size.
    QRectF KeysRect() const;
    QRectF BarRect(int row) const;         // empty for a row without a bar
    int RowAt(const QPointF& point) const; // -1: no bar there
    QString ToolTipForRow(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void barClicked(int row);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    double KeyWidth() const;
    double LaneHeight() const;

    KeymapLayout m_layout;
    QStringList m_names;
    int m_nSelectedRow = -1;
};
