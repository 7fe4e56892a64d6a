#include "ui/TBackgroundTask.h"

#include "ui/TfrmLoading.h"

namespace ovreta {

namespace {
// Kept on the window rather than on the helper, so two helpers of one window still run one
// task at a time.
const char* const kRunningProperty = "ovretaTaskRunning";
}  // namespace

TBackgroundTask::TBackgroundTask(QWidget* window, TfrmLoading* overlay)
    : QObject(window), m_window(window), m_overlay(overlay) {}

TBackgroundTask::~TBackgroundTask() {
    if (m_mine && m_overlay) m_overlay->finish();
}

bool TBackgroundTask::isRunning() const { return m_window && m_window->property(kRunningProperty).toBool(); }

bool TBackgroundTask::begin() {
    if (!m_window || isRunning()) return false;
    m_window->setProperty(kRunningProperty, true);
    m_mine = true;
    if (m_overlay) {
        m_window->setEnabled(false);
        m_overlay->showOver(m_window);
    }
    Q_EMIT started();
    return true;
}

void TBackgroundTask::end() {
    m_mine = false;
    if (m_window) {
        m_window->setProperty(kRunningProperty, false);
        if (m_overlay) m_window->setEnabled(true);
    }
    if (m_overlay) m_overlay->finish();
}

}  // namespace ovreta
