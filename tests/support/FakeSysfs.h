#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "TempDir.h"

namespace kestrova::test {

// A sysfs and /dev tree in a temporary folder, laid out as the kernel shows SCSI hosts and devices:
// class/scsi_host/hostN and bus/scsi/devices/H:C:T:L are links into devices/, the sg node of a device is
// its scsi_generic/sgN folder and class/scsi_generic/sgN, and dev/sgN is a plain file with the given mode.
class FakeSysfs {
  public:
    FakeSysfs() {
        std::filesystem::create_directories(Sys() + "/class/scsi_host");
        std::filesystem::create_directories(Sys() + "/bus/scsi/devices");
        std::filesystem::create_directories(Dev());
    }
    std::string Sys() const { return m_dir.Path() + "/sys"; }
    std::string Dev() const { return m_dir.Path() + "/dev"; }

    // module: loaded as a module (initstate); else built in.
    void LoadSg(bool module = true) {
        std::filesystem::create_directories(Sys() + "/class/scsi_generic");
        std::filesystem::create_directories(Sys() + "/module/sg/parameters");
        if (module) Write(Sys() + "/module/sg/initstate", "live\n");
    }

    void AddHost(int host, const std::string& driver, bool usb = false) {
        const std::string parent = usb ? "/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0"
                                       : "/devices/pci0000:00/0000:00:1e.0/0000:05:04.0";
        const std::string hostDir = Sys() + parent + "/host" + std::to_string(host);
        std::filesystem::create_directories(hostDir + "/scsi_host/host" + std::to_string(host));
        Write(hostDir + "/scsi_host/host" + std::to_string(host) + "/proc_name", driver + "\n");
        std::filesystem::create_directory_symlink(hostDir + "/scsi_host/host" + std::to_string(host),
                                                  Sys() + "/class/scsi_host/host" + std::to_string(host));
        m_hostDirs[host] = hostDir;
    }

    // sg < 0: no SCSI generic node (the sg driver did not take the device).
    void AddDevice(int host, int channel, int target, int lun, int type, const std::string& vendor,
                   const std::string& model, int sg, unsigned nodeMode = 0660, bool createNode = true) {
        const std::string hctl = std::to_string(host) + ":" + std::to_string(channel) + ":" +
                                 std::to_string(target) + ":" + std::to_string(lun);
        const std::string dir = m_hostDirs[host] + "/target" + std::to_string(host) + ":" +
                                std::to_string(channel) + ":" + std::to_string(target) + "/" + hctl;
        std::filesystem::create_directories(dir);
        Write(dir + "/type", std::to_string(type) + "\n");
        Write(dir + "/vendor", vendor + "\n");
        Write(dir + "/model", model + "\n");
        std::filesystem::create_directory_symlink(dir, Sys() + "/bus/scsi/devices/" + hctl);
        if (sg < 0) return;
        const std::string name = "sg" + std::to_string(sg);
        std::filesystem::create_directories(dir + "/scsi_generic/" + name);
        std::filesystem::create_directories(Sys() + "/class/scsi_generic/" + name);
        std::filesystem::create_directory_symlink(dir, Sys() + "/class/scsi_generic/" + name + "/device");
        if (!createNode) return;
        Write(Dev() + "/" + name, "");
        ::chmod((Dev() + "/" + name).c_str(), nodeMode);
    }

  private:
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    TempDir m_dir;
    std::map<int, std::string> m_hostDirs;
};

} // namespace kestrova::test
