#include "ui/CResponsiveScsiDriver.h"

#include <atomic>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

CResponsiveScsiDriver::CResponsiveScsiDriver(std::shared_ptr<IScsiDriver> inner)
    : m_inner(std::move(inner)) {}

bool CResponsiveScsiDriver::OpenAdapter(uint8_t adapter) {
    return m_inner->OpenAdapter(adapter);
}

bool CResponsiveScsiDriver::ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) {
    return m_inner->ListDevices(adapter, out);
}

ScsiCommandResult CResponsiveScsiDriver::Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) return m_inner->Execute(device, command);

    ScsiCommandResult result;
    std::atomic<bool> done{false};
    QEventLoop loop;
    std::thread worker([&] {
        result = m_inner->Execute(device, command);
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A quit posted before the loop runs still ends it.
    if (!done) loop.exec();
    // The buffers of the command belong to the caller: it gets them back only once the device is done.
    worker.join();
    return result;
}
