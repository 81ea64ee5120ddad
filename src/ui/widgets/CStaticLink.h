#pragma once

#include <QLabel>

// A label that can draw its text underlined in the link colour, bold or at a point size, and can show a
// hand cursor. The link colour is the palette's, so it stays readable in light and dark themes; a
// label that takes the focus shows it with a focus frame. It reports clicks; the page that holds it decides
// what a click opens. Pictures keep the page's colours; only text labels change their look.
class CStaticLink : public QLabel {
    Q_OBJECT
  public:
    explicit CStaticLink(QWidget* parent = nullptr);
    explicit CStaticLink(const QString& text, QWidget* parent = nullptr);
    ~CStaticLink() override;

    void SetBold(bool bold);
    void SetUnderline(bool underline);
    void SetHandCursor(bool hand);
    void SetPointSize(int points);

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void ApplyLook();

    bool m_bBold = false;
    bool m_bUnderline = false;
    bool m_bHandCursor = false;
    int m_nPointSize = 0;
    bool m_bPressed = false;
};
