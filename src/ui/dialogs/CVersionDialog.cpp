/*
 * Puts the program icon, the version text and an OK button in one row and fixes the dialog at the
 * size they need.
 */
#include "ui/dialogs/CVersionDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "ui/app/CKestrovaApp.h"

CVersionDialog::CVersionDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("versionDialog");
    setWindowTitle("Version");
    // The label below gets a copy of this text, so changing the member later does not change what
    // is shown.
    m_strVersion = "Kestrova Version: " + QString::fromUtf8(kVersionText);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 12, 12);
    auto* icon = new QLabel(this);
    icon->setObjectName("programIcon");
    icon->setPixmap(QIcon(":/icons/kestrova.svg").pixmap(QSize(32, 32)));
    icon->setFixedSize(32, 32);
    auto* version = new QLabel(m_strVersion, this);
    version->setObjectName("versionLabel");
    version->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");

    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addSpacing(10);
    layout->addWidget(version, 1, Qt::AlignTop);
    layout->addSpacing(20);
    layout->addWidget(buttons, 0, Qt::AlignTop);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Comes last because the size hint is worked out from the widgets already in the layout.
    setFixedSize(sizeHint());
}

CVersionDialog::~CVersionDialog() = default;
