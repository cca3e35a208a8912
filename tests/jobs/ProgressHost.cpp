/*
 * Builds the test window: a hidden frame named Frame1 holding a label lblG and a bar ProgressBar1.
 * Each change of the bar's value appends the value and whether the frame was visible at that
 * moment, then calls onValue if one is set, so a test can act in the middle of a copy.
 */
#include "ProgressHost.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace qv::test {

ProgressHost::ProgressHost()
    : frame_(new QFrame(this)), label_(new QLabel(frame_)), bar_(new QProgressBar(frame_)) {
    frame_->setObjectName(QStringLiteral("Frame1"));
    label_->setObjectName(QStringLiteral("lblG"));
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    auto* layout = new QVBoxLayout(frame_);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    frame_->hide();
    QObject::connect(bar_, &QProgressBar::valueChanged, this, [this](int value) {
        values.append(value);
        frameShownAtValue.append(!frame_->isHidden());
        if (onValue)
            onValue(value);
    });
}

} // namespace qv::test
