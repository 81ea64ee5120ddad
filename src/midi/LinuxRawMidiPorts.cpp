#include "midi/LinuxRawMidiPorts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "scsi/SysfsAttribute.h"

namespace {

std::string OpenErrorText(const std::string& node, int error) {
    if (error == EACCES || error == EPERM)
        return "permission denied on " + node + ": add yourself to the group audio (then log in again)";
    if (error == ENOENT) return node + " does not exist (is the MIDI interface plugged in?)";
    if (error == EBUSY) return node + " is in use by another program";
    return "cannot open " + node + ": " + std::strerror(error);
}

class RawMidiConnection : public IMidiConnection {
  public:
    RawMidiConnection(int fd, std::string node) : m_fd(fd), m_node(std::move(node)) {}
    ~RawMidiConnection() override { ::close(m_fd); }
    RawMidiConnection(const RawMidiConnection&) = delete;
    RawMidiConnection& operator=(const RawMidiConnection&) = delete;

    bool Write(const uint8_t* data, size_t size, std::string& error) override {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                // The driver's buffer is full: MIDI runs at 3125 bytes a second.
                pollfd p{m_fd, POLLOUT, 0};
                if (::poll(&p, 1, 2000) > 0) continue;
                error = "the MIDI port " + m_node + " takes no more bytes (is the interface still there?)";
                return false;
            }
            error = "writing to " + m_node + " failed: " + std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        return true;
    }

    int Read(uint8_t* buffer, size_t max, int timeoutMs, std::string& error) override {
        pollfd p{m_fd, POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&p, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) {
            error = "waiting for " + m_node + " failed: " + std::strerror(errno);
            return -1;
        }
        if (ready == 0) return 0;
        if ((p.revents & POLLIN) == 0) {
            error = "the MIDI port " + m_node + " is gone";
            return -1;
        }
        const ssize_t n = ::read(m_fd, buffer, max);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
        if (n <= 0) {
            error = "reading " + m_node + " failed: " + std::strerror(n < 0 ? errno : EIO);
            return -1;
        }
        return int(n);
    }

  private:
    int m_fd;
    std::string m_node;
};

} // namespace

LinuxRawMidiPorts::LinuxRawMidiPorts(std::string sysRoot, std::string devRoot)
    : m_sysRoot(std::move(sysRoot)), m_devRoot(std::move(devRoot)) {}

std::vector<MidiPortInfo> LinuxRawMidiPorts::List() {
    m_discoveryError.clear();
    std::vector<std::tuple<unsigned, unsigned, std::string>> found;
    const std::string classDir = m_sysRoot + "/class/sound";
    DIR* dir = ::opendir(classDir.c_str());
    if (dir == nullptr) {
        m_discoveryError = classDir + " cannot be read: this system shows no sound devices";
        return {};
    }
    while (const dirent* entry = ::readdir(dir)) {
        unsigned card = 0, device = 0;
        char rest = 0;
        if (std::sscanf(entry->d_name, "midiC%uD%u%c", &card, &device, &rest) == 2 && card < 256 &&
            device < 256)
            found.emplace_back(card, device, entry->d_name);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    std::vector<MidiPortInfo> ports;
    for (const auto& [card, device, name] : found) {
        MidiPortInfo info;
        info.id = "hw:" + std::to_string(card) + "," + std::to_string(device);
        info.name = ReadSysfsAttribute(classDir + "/card" + std::to_string(card) + "/id");
        if (info.name.empty()) info.name = "card " + std::to_string(card);
        info.node = m_devRoot + "/snd/" + name;
        // Opened and closed at once: what an open would say (permission, in use), and no byte moves.
        const int fd = ::open(info.node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            info.accessible = false;
            info.accessError = OpenErrorText(info.node, errno);
        } else {
            ::close(fd);
        }
        ports.push_back(std::move(info));
    }
    if (ports.empty()) m_discoveryError = "no raw MIDI device (" + m_devRoot + "/snd/midiC*D*) was found";
    return ports;
}

std::unique_ptr<IMidiConnection> LinuxRawMidiPorts::Open(const MidiPortInfo& port, std::string& error) {
    error.clear();
    const int fd = ::open(port.node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = OpenErrorText(port.node, errno);
        return nullptr;
    }
    return std::make_unique<RawMidiConnection>(fd, port.node);
}
