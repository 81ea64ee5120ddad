/*
 * Replaces the application-wide palette on construction and puts the earlier one back on
 * destruction, so the dark colours last for one scope. Nested objects must end in reverse order of
 * creation, or an older palette is restored too early.
 */
#pragma once

#include <QApplication>
#include <QPalette>

// A dark palette like a dark desktop theme gives, for as long as the object lives (off: nothing changes).
class DarkPalette {
  public:
    explicit DarkPalette(bool on = true) : m_on(on), m_saved(QApplication::palette()) {
        // When off, the destructor restores nothing either, so palette changes made meanwhile by
        // other code survive.
        if (!on) return;
        QPalette p;
        p.setColor(QPalette::Window, QColor(45, 45, 48));
        p.setColor(QPalette::WindowText, QColor(230, 230, 230));
        p.setColor(QPalette::Base, QColor(30, 30, 32));
        p.setColor(QPalette::AlternateBase, QColor(50, 50, 54));
        p.setColor(QPalette::Text, QColor(230, 230, 230));
        p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
        p.setColor(QPalette::Button, QColor(55, 55, 60));
        p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
        p.setColor(QPalette::Highlight, QColor(60, 130, 220));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::Link, QColor(120, 175, 255));
        p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
        p.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
        // setColor without a group writes the active, inactive and disabled groups alike, so the
        // Disabled colours must be set after the general ones.
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
        // No light emboss under grey text.
        p.setColor(QPalette::Disabled, QPalette::Light, QColor(45, 45, 48));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
        QApplication::setPalette(p);
    }
    ~DarkPalette() {
        if (m_on) QApplication::setPalette(m_saved);
    }
    // A copy would restore the saved palette a second time.
    DarkPalette(const DarkPalette&) = delete;
    DarkPalette& operator=(const DarkPalette&) = delete;

  private:
    bool m_on;
    QPalette m_saved;
};
