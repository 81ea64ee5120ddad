#include "scsi/LinuxSgDriver.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <tuple>

#include <fcntl.h>
#include <grp.h>
#include <scsi/sg.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "scsi/LinuxSysfsScsi.h"
#include "scsi/SysfsAttribute.h"

namespace {

// Falls back to "disk" when the node cannot be examined, its group has no name, or the group is
// root, as nobody should be told to join root.
std::string GroupOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "disk";
    struct group* gr = getgrgid(st.st_gid);
    if (gr == nullptr || gr->gr_name == nullptr || gr->gr_gid == 0) return "disk";
    return gr->gr_name;
}

std::string OpenErrorText(const std::string& path, int error) {
    switch (error) {
    case EACCES:
    case EPERM: {
        std::string group = GroupOf(path);
        return "permission denied on " + path + ": add yourself to the group " + group +
               " (sudo usermod -aG " + group + " $USER) and log in again";
    }
    case ENOENT:
        return path + " does not exist: load the SCSI generic driver (sudo modprobe sg)";
    case EBUSY:
        return path + " is in use by another program (close it and search again)";
    case ENXIO:
    case ENODEV:
        return path + " has no device behind it any more (check power and cable, then search again)";
    default:
        break;
    }
    return "cannot open " + path + ": " + std::strerror(error);
}

// Covers the case where the SG_IO call itself failed. Failures that the adapter reports in a
// completed call go through HostStatusText instead.
std::string IoctlErrorText(const std::string& path, int error) {
    switch (error) {
    case EIO:
        return "input/output error on " + path +
               ": the device or its adapter did not answer (check power, cable and termination)";
    case EACCES:
    case EPERM:
        return "the kernel refused the command on " + path + " (permission denied)";
    case ENODEV:
    case ENXIO:
        return path + " has gone away (check power and cable, then search again)";
    case ENOMEM:
        return "not enough memory for the command on " + path;
    case EINVAL:
        return "the kernel refused the command on " + path + " as invalid";
    case EBUSY:
        return path + " is busy";
    case EINTR:
        return "the command on " + path + " was interrupted (it may have reached the device; search again)";
    default:
        break;
    }
    return "the SG_IO call on " + path + " failed: " + std::strerror(error);
}

// Codes without a sentence are shown in hex, so 0x0b becomes "host status 0x0b".
std::string HostStatusText(unsigned status) {
    switch (status) {
    case 0x01:
        return "DID_NO_CONNECT: the device does not answer (is it switched on and its SCSI id right?)";
    case 0x02:
        return "DID_BUS_BUSY: the SCSI bus stayed busy";
    case 0x03:
        return "DID_TIME_OUT: the command timed out";
    case 0x04:
        return "DID_BAD_TARGET: no such target";
    case 0x05:
        return "DID_ABORT: the command was aborted";
    case 0x06:
        return "DID_PARITY: parity error on the bus (check cable and termination)";
    case 0x07:
        return "DID_ERROR: the adapter reported an internal error";
    case 0x08:
        return "DID_RESET: the bus was reset";
    default:
        break;
    }
    char text[48];
    std::snprintf(text, sizeof text, "host status 0x%02x", status);
    return text;
}

// "kestrova-cli (process 1234)" for the program that holds a flock on the file behind fd, from
// /proc/locks; empty when it cannot be told.
std::string LockHolder(int fd) {
    // /proc/locks names files by device and inode and not by path, so these two numbers identify
    // the node.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    std::FILE* locks = std::fopen("/proc/locks", "r");
    if (locks == nullptr) return {};
    char line[256];
    long pid = 0;
    while (pid == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
        char kind[16] = {};
        long holder = 0;
        unsigned major = 0, minor = 0;
        // Skipped fields (%*) do not count, so a full match returns 5. The line below gives kind
        // FLOCK, holder 5885, major 0xfe, minor 0 and inode 10977277; the device numbers are
        // hexadecimal, the inode is decimal. A waiting lock has "->" in the place of the kind and
        // is passed over.
        unsigned long long inode = 0;
        // "1: FLOCK  ADVISORY  WRITE 5885 fe:00:10977277 0 EOF"
        if (std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%llu", kind, &holder, &major, &minor, &inode) ==
                5 &&
            std::strcmp(kind, "FLOCK") == 0 && major == ::major(st.st_dev) && minor == ::minor(st.st_dev) &&
            inode == st.st_ino && holder > 0)
            pid = holder;
    }
    std::fclose(locks);
    if (pid == 0) return {};
    std::string name = ReadSysfsAttribute("/proc/" + std::to_string(pid) + "/comm");
    // Without a name, for instance when the process has ended meanwhile, the text is just "process
    // 1234".
    return (name.empty() ? std::string("process ") : name + " (process ") + std::to_string(pid) +
           (name.empty() ? "" : ")");
}

// Owns the descriptor it is given, and the lock lasts as long as this object. Copying is forbidden
// because two owners would close the same number twice, and the second close could hit a file
// opened since.
class CFlockDeviceLock : public IScsiDeviceLock {
  public:
    explicit CFlockDeviceLock(int fd) : m_fd(fd) {}
    ~CFlockDeviceLock() override {
        if (m_fd >= 0) ::close(m_fd); // closing the descriptor releases the lock
    }
    CFlockDeviceLock(const CFlockDeviceLock&) = delete;
    CFlockDeviceLock& operator=(const CFlockDeviceLock&) = delete;

  private:
    int m_fd;
};

} // namespace

CLinuxSgDriver::CLinuxSgDriver(std::string sysRoot, std::string devRoot)
    : m_sysRoot(std::move(sysRoot)), m_devRoot(std::move(devRoot)) {}

CLinuxSgDriver::~CLinuxSgDriver() {
    for (auto& entry : m_descriptors)
        ::close(entry.second);
}

void CLinuxSgDriver::Discover() {
    // Node numbers can change between scans: never reuse a descriptor opened for an earlier one.
    for (auto& entry : m_descriptors)
        ::close(entry.second);
    m_descriptors.clear();
    m_discovered = true;
    m_hosts.clear();
    m_nodes.clear();
    m_discoveryError.clear();
    DiscoverNodes();
    std::sort(m_nodes.begin(), m_nodes.end(), [](const Node& a, const Node& b) {
        return std::tie(a.host, a.channel, a.target, a.lun) < std::tie(b.host, b.channel, b.target, b.lun);
    });
    // A host without sg nodes still is an adapter (a sampler switched off leaves its card empty).
    for (const auto& node : m_nodes)
        m_hosts.push_back(node.host);
    std::sort(m_hosts.begin(), m_hosts.end());
    m_hosts.erase(std::unique(m_hosts.begin(), m_hosts.end()), m_hosts.end());
    // Addresses hold the host number in 8 bits, and 255 means "no device": higher hosts cannot be reached.
    while (!m_hosts.empty() && m_hosts.back() >= 0xFF)
        m_hosts.pop_back();
    m_nodes.erase(
        std::remove_if(m_nodes.begin(), m_nodes.end(), [](const Node& n) { return n.host >= 0xFF; }),
        m_nodes.end());
}

void CLinuxSgDriver::DiscoverNodes() {
    const SysfsScsiTree tree = ReadSysfsScsiTree(m_sysRoot);
    for (const SysfsScsiHost& host : tree.hosts)
        m_hosts.push_back(host.host);
    const std::string classDir = m_sysRoot + "/class/scsi_generic";
    if (!tree.sgClass) {
        m_discoveryError = classDir + " does not exist: the SCSI generic driver is not loaded "
                                      "(sudo modprobe sg), or this computer has no SCSI devices";
        return;
    }
    for (const SysfsScsiDevice& device : tree.devices) {
        // Only a device with an sg node can be reached, and the address holds a byte each.
        if (device.sgName.empty() || device.channel > 0xFF || device.target > 0xFF || device.lun > 0xFF)
            continue;
        Node node;
        node.name = device.sgName;
        node.host = device.host;
        node.channel = device.channel;
        node.target = device.target;
        node.lun = device.lun;
        node.info.path = uint8_t(device.channel);
        node.info.target = uint8_t(device.target);
        node.info.lun = uint8_t(device.lun);
        node.info.peripheral =
            uint8_t((device.type < 0 ? 0x1F : device.type) & 0x1F); // qualifier 0: connected
        node.info.node = m_devRoot + "/" + device.sgName;
        node.info.vendor = device.vendor;
        node.info.model = device.model;
        m_nodes.push_back(std::move(node));
    }
    if (m_nodes.empty()) m_discoveryError = "no SCSI generic devices in " + classDir;
}

// Calling this for adapter 0 closes the kept descriptors and renews both lists. A ScsiDeviceInfo
// from an earlier scan then still leads to its node path, which may by now belong to another
// device.
bool CLinuxSgDriver::OpenAdapter(uint8_t adapter) {
    // The scan starts at adapter 0: read sysfs afresh then.
    if (adapter == 0 || !m_discovered) Discover();
    return std::binary_search(m_hosts.begin(), m_hosts.end(), int(adapter));
}

// The list is sorted, so its last entry is the highest: with hosts 0 and 3 the answer is true for
// 0 to 2 and false from 3 on.
bool CLinuxSgDriver::HasAdapterAbove(uint8_t adapter) const {
    return !m_hosts.empty() && m_hosts.back() > int(adapter);
}

bool CLinuxSgDriver::OpenNode(Node& node) {
    std::string error;
    int fd = DescriptorFor(node.info, error);
    node.info.accessible = fd >= 0;
    node.info.accessError = error;
    return fd >= 0;
}

bool CLinuxSgDriver::ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) {
    const int host = adapter;
    if (!std::binary_search(m_hosts.begin(), m_hosts.end(), host)) return false;
    for (auto& node : m_nodes) {
        if (node.host != host) continue;
        // A node that cannot be opened is still listed, with accessible false and the reason in
        // accessError, so the caller can show why it is unusable. Entries are appended; out is not
        // emptied first.
        OpenNode(node);
        node.info.adapter = adapter;
        out.push_back(node.info);
    }
    return true;
}

// Returns the kept descriptor for the node or opens one. It stays owned by m_descriptors, so
// callers must not close it. Failures are not remembered, so the next call tries again.
int CLinuxSgDriver::DescriptorFor(const ScsiDeviceInfo& device, std::string& error) {
    auto it = m_descriptors.find(device.node);
    if (it != m_descriptors.end()) return it->second;
    // With O_NONBLOCK an sg node held exclusively by another program fails at once with EBUSY
    // instead of blocking the open. O_CLOEXEC keeps the descriptor out of programs started from
    // here.
    int fd = ::open(device.node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = OpenErrorText(device.node, errno);
        return -1;
    }
    int version = 0;
    // The number is major * 10000 + minor * 100 + revision, so 30000 means 3.0.0, the first
    // version with the sg_io_hdr interface that Execute uses. The ioctl also fails on files that
    // are not sg nodes.
    if (::ioctl(fd, SG_GET_VERSION_NUM, &version) < 0 || version < 30000) {
        ::close(fd);
        error = device.node + " is not a SCSI generic device (version 3 or later needed)";
        return -1;
    }
    m_descriptors[device.node] = fd;
    return fd;
}

// transportOk stays false on each early return, with errorText saying why. osError is set only
// when the SG_IO call fails, not when the node cannot be opened.
ScsiCommandResult CLinuxSgDriver::Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) {
    ScsiCommandResult result;
    int fd = DescriptorFor(device, result.errorText);
    if (fd < 0) return result;
    if (command.cdb == nullptr || command.cdbLen == 0 || command.cdbLen > 16) {
        result.errorText = "invalid command block for " + device.node;
        return result;
    }

    sg_io_hdr_t hdr;
    std::memset(&hdr, 0, sizeof hdr);
    hdr.interface_id = 'S';
    switch (command.direction) {
    case ScsiDirection::In:
        hdr.dxfer_direction = SG_DXFER_FROM_DEV;
        break;
    case ScsiDirection::Out:
        hdr.dxfer_direction = SG_DXFER_TO_DEV;
        break;
    case ScsiDirection::None:
        hdr.dxfer_direction = SG_DXFER_NONE;
        break;
    }
    // Without a buffer the command goes out as one without data, whatever direction was asked for;
    // the length then stays 0 from the memset.
    if (command.direction == ScsiDirection::None || command.data == nullptr) {
        hdr.dxfer_direction = SG_DXFER_NONE;
    } else {
        hdr.dxfer_len = command.dataLen;
        hdr.dxferp = command.data;
    }
    hdr.cmd_len = command.cdbLen;
    hdr.cmdp = const_cast<unsigned char*>(command.cdb);
    hdr.mx_sb_len = sizeof result.sense;
    hdr.sbp = result.sense;
    // The product is formed in 64 bits: 10 s give 10000 ms, while 5000000 s would overflow 32 bits
    // and wrap to a much shorter time. Too large values are held at UINT_MAX.
    uint64_t ms = uint64_t(command.timeoutSeconds) * 1000u;
    hdr.timeout = ms > UINT_MAX ? UINT_MAX : unsigned(ms);

    if (::ioctl(fd, SG_IO, &hdr) < 0) {
        result.osError = errno;
        result.errorText = IoctlErrorText(device.node, result.osError);
        return result;
    }
    // Copied before the checks below, so a caller also sees the raw status values of a failed
    // command.
    result.scsiStatus = hdr.status;
    result.hostStatus = hdr.host_status;
    result.driverStatus = hdr.driver_status;
    result.residual = hdr.resid;
    result.senseLen = std::min<uint8_t>(hdr.sb_len_wr, sizeof result.sense);
    if (hdr.host_status != 0) {
        result.errorText = "the adapter of " + device.node + " reported " + HostStatusText(hdr.host_status);
        return result;
    }
    // Driver status: DRIVER_SENSE (0x08) comes with CHECK CONDITION; a timeout or other error is fatal.
    unsigned driver = hdr.driver_status & 0x0F;
    // Only the low four bits hold the driver's error code; the upper ones carry a suggestion. 0x28
    // therefore counts as 0x08 and passes, and 0x06 is the timeout.
    if (driver != 0 && driver != 0x08) {
        char text[64];
        std::snprintf(text, sizeof text, " (driver status 0x%02x)", hdr.driver_status);
        result.errorText =
            (driver == 0x06 ? "the command timed out on " : "the SCSI driver failed the command on ") +
            device.node + text;
        return result;
    }
    // This says only that the command was carried to the device and back. A CHECK CONDITION
    // arrives here too, so the caller must still look at scsiStatus and the sense bytes.
    result.transportOk = true;
    return result;
}

std::unique_ptr<IScsiDeviceLock> CLinuxSgDriver::LockDevice(const ScsiDeviceInfo& device,
                                                            std::string& error) {
    error.clear();
    // A descriptor of its own keeps the lock independent of m_descriptors: a new discovery closes
    // those but leaves this lock in place. flock is advisory, so it holds off only programs that
    // ask for the same lock.
    int fd = ::open(device.node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A node this user cannot open takes no command either: the command reports why, not the lock.
    if (fd < 0) return std::make_unique<CNoScsiDeviceLock>();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // errno is saved first because the lookup and the close may change it. The lookup must
        // also come before the close, since it needs the open descriptor.
        const int why = errno;
        const std::string holder = why == EWOULDBLOCK ? LockHolder(fd) : std::string();
        ::close(fd);
        if (why != EWOULDBLOCK) return std::make_unique<CNoScsiDeviceLock>(); // no locks on this node
        error = device.node + " is in use by " +
                (holder.empty() ? std::string("another program (another Kestrova or kestrova-cli)")
                                : "another program, " + holder) +
                ": wait until it is done, or close it, then try again";
        return nullptr;
    }
    return std::make_unique<CFlockDeviceLock>(fd);
}
