/*
 * Stands in for the kernel's sg driver: it takes ioctls from umockdev and turns SG_IO into
 * commands on an IScsiDriver. Attach links a node name to a bus device; OnIoctl passes each call
 * to Handle, which looks up the node, answers the version query itself and gives SG_IO to
 * AnswerSgIo. That function reads the client's header and buffers, runs the command and writes
 * status, data and sense back. The device map, the call record and the version count are shared
 * with the test's thread under m_mutex.
 */
#include "SgIoctlBridge.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <scsi/sg.h>

namespace {

// Follows the pointer stored at offset in parent and gives access to len bytes of the client's
// memory there. Returns null on failure, which callers turn into EFAULT; the error text is
// dropped. The caller owns the result and releases it with Unref.
UMockdevIoctlData* Resolve(UMockdevIoctlData* parent, size_t offset, size_t len) {
    GError* error = nullptr;
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(parent, offset, len, &error);
    if (error) g_error_free(error);
    return data;
}

// Accepts null so that an error path can release its buffers without knowing which of them were
// resolved.
void Unref(UMockdevIoctlData* data) {
    if (data) g_object_unref(data);
}

} // namespace

SgIoctlBridge::SgIoctlBridge(UMockdevTestbed* testbed, std::shared_ptr<IScsiDriver> bus)
    : m_testbed(testbed), m_bus(std::move(bus)), m_handler(umockdev_ioctl_base_new()) {
    // The handler keeps a plain pointer to this object, so the object must stay at its address
    // until the destructor disconnects the signal.
    g_signal_connect(m_handler, "handle-ioctl", G_CALLBACK(&SgIoctlBridge::OnIoctl), this);
}

SgIoctlBridge::~SgIoctlBridge() {
    // Nodes are detached first so that no further ioctl is routed here; then the signal is cut and
    // the handler released.
    for (const auto& entry : m_devices)
        umockdev_testbed_detach_ioctl(m_testbed, entry.first.c_str(), nullptr);
    g_signal_handlers_disconnect_by_data(m_handler, this);
    g_object_unref(m_handler);
}

bool SgIoctlBridge::Attach(const std::string& devnode, const ScsiDeviceInfo& device, std::string& error) {
    {
        // The entry is made before attaching, because an ioctl may arrive on the other thread as
        // soon as the node is attached and Handle must find it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices[devnode] = device;
    }
    GError* gerror = nullptr;
    if (!umockdev_testbed_attach_ioctl(m_testbed, devnode.c_str(), m_handler, &gerror)) {
        error = gerror ? gerror->message : "attach failed";
        if (gerror) g_error_free(gerror);
        return false;
    }
    return true;
}

std::vector<SgIoctlBridge::Seen> SgIoctlBridge::SgIoCalls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seen;
}

int SgIoctlBridge::VersionCalls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_versionCalls;
}

gboolean SgIoctlBridge::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    return static_cast<SgIoctlBridge*>(self)->Handle(client);
}

gboolean SgIoctlBridge::Handle(UMockdevIoctlClient* client) {
    std::string devnode = umockdev_ioctl_client_get_devnode(client);
    ScsiDeviceInfo device;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_devices.find(devnode);
        if (it == m_devices.end()) return FALSE;
        // Copied so that the mutex is free while the bus runs the command.
        device = it->second;
    }
    gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    if (request == SG_GET_VERSION_NUM) {
        UMockdevIoctlData* version = Resolve(arg, 0, sizeof(int));
        if (version == nullptr) {
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return TRUE;
        }
        int value = 30536;
        std::memcpy(version->data, &value, sizeof value);
        Unref(version);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_versionCalls;
        }
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    if (request == SG_IO) {
        AnswerSgIo(client, device);
        return TRUE;
    }
    // ENOTTY is what the kernel reports for an ioctl a device does not know.
    umockdev_ioctl_client_complete(client, -1, ENOTTY);
    return TRUE;
}

void SgIoctlBridge::AnswerSgIo(UMockdevIoctlClient* client, const ScsiDeviceInfo& device) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* hdrData = Resolve(arg, 0, sizeof(sg_io_hdr_t));
    if (hdrData == nullptr) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    auto* hdr = reinterpret_cast<sg_io_hdr_t*>(hdrData->data);
    Seen seen;
    seen.devnode = umockdev_ioctl_client_get_devnode(client);
    seen.interfaceId = hdr->interface_id;
    seen.timeoutMs = hdr->timeout;
    seen.dataLen = hdr->dxfer_len;
    // The kernel rejects these the same way.
    if (hdr->interface_id != 'S' || hdr->cmd_len == 0 || hdr->cmd_len > 16) {
        Unref(hdrData);
        umockdev_ioctl_client_complete(client, -1, hdr->interface_id != 'S' ? ENOSYS : EINVAL);
        return;
    }
    // cmdp, dxferp and sbp are pointers inside the header, so each buffer is resolved from the
    // offset of its pointer field.
    UMockdevIoctlData* cdb = Resolve(hdrData, offsetof(sg_io_hdr_t, cmdp), hdr->cmd_len);
    UMockdevIoctlData* data = hdr->dxfer_len && hdr->dxfer_direction != SG_DXFER_NONE
                                  ? Resolve(hdrData, offsetof(sg_io_hdr_t, dxferp), hdr->dxfer_len)
                                  : nullptr;
    UMockdevIoctlData* sense =
        hdr->mx_sb_len ? Resolve(hdrData, offsetof(sg_io_hdr_t, sbp), hdr->mx_sb_len) : nullptr;
    // A missing sense buffer is no error, as the client may ask for none. A missing CDB or an
    // announced data buffer that cannot be reached is one.
    if (cdb == nullptr || (hdr->dxfer_len && hdr->dxfer_direction != SG_DXFER_NONE && data == nullptr)) {
        Unref(cdb);
        Unref(data);
        Unref(sense);
        Unref(hdrData);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    // The bytes are copied because the record outlives the client's buffers.
    seen.cdb.assign(cdb->data, cdb->data + hdr->cmd_len);

    ScsiCommand command;
    command.cdb = cdb->data;
    command.cdbLen = hdr->cmd_len;
    command.direction = hdr->dxfer_direction == SG_DXFER_FROM_DEV ? ScsiDirection::In
                        : hdr->dxfer_direction == SG_DXFER_TO_DEV ? ScsiDirection::Out
                                                                  : ScsiDirection::None;
    seen.direction = command.direction;
    {
        // Recorded before the command runs, so commands that fail on the bus are seen too, while
        // calls rejected above are not.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(seen);
    }
    command.data = data ? data->data : nullptr;
    command.dataLen = data ? hdr->dxfer_len : 0;
    // The header counts milliseconds: 10000 becomes 10, and a remainder below one second is
    // dropped.
    command.timeoutSeconds = hdr->timeout / 1000;
    command.senseLen = uint8_t(std::min<unsigned>(hdr->mx_sb_len, 32));
    ScsiCommandResult result = m_bus->Execute(device, command);

    long ret = 0;
    int err = 0;
    // Just a transport failure with an OS error fails the ioctl. Otherwise the call returns 0 and
    // the client reads the outcome from the header, even when the SCSI status is an error.
    if (!result.transportOk && result.osError != 0) {
        ret = -1;
        err = result.osError;
    } else {
        hdr->status = result.scsiStatus;
        // The older masked form drops bit 0: CHECK CONDITION, 2, becomes 1.
        hdr->masked_status = uint8_t((result.scsiStatus >> 1) & 0x7F);
        hdr->host_status = result.hostStatus;
        hdr->driver_status = result.driverStatus;
        if (result.scsiStatus == 2 && hdr->driver_status == 0) hdr->driver_status = 0x08; // DRIVER_SENSE
        hdr->resid = result.residual;
        if (sense) {
            // Limited to the room the client offered: 18 bytes of sense with room for 14 give 14,
            // and sb_len_wr reports that number.
            uint8_t len = std::min<uint8_t>(result.senseLen, hdr->mx_sb_len);
            std::memcpy(sense->data, result.sense, len);
            hdr->sb_len_wr = len;
        }
    }
    Unref(cdb);
    Unref(data);
    Unref(sense);
    Unref(hdrData);
    // Completion comes last because it lets the client continue, so header, data and sense must be
    // filled in by then.
    umockdev_ioctl_client_complete(client, ret, err);
}
