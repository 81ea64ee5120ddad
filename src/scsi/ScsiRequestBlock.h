#pragma once

#include <cstdint>

// Commands and status values of the request block (the ASPI for Win32 layout).
inline constexpr uint8_t SC_HA_INQUIRY = 0;
inline constexpr uint8_t SC_GET_DEV_TYPE = 1;
inline constexpr uint8_t SC_EXEC_SCSI_CMD = 2;

inline constexpr uint8_t SRB_DIR_IN = 0x08;
inline constexpr uint8_t SRB_DIR_OUT = 0x10;

inline constexpr uint8_t SS_COMP = 0x01;
inline constexpr uint8_t SS_ERR = 0x04;
inline constexpr uint8_t SS_INVALID_CMD = 0x80;
inline constexpr uint8_t SS_INVALID_HA = 0x81;
inline constexpr uint8_t SS_NO_DEVICE = 0x82;
inline constexpr uint8_t SS_PASSTHROUGH_FAILED = 0xE0;

// One request, filled by the caller and completed by CScsiPort::ExecuteRequest.
struct ScsiRequestBlock {
    uint8_t SRB_Cmd = SC_EXEC_SCSI_CMD;
    uint8_t SRB_Status = 0;
    uint8_t SRB_HaId = 0;
    uint8_t SRB_Flags = 0;
    uint32_t SRB_Hdr_Rsvd = 0;
    uint8_t SRB_Target = 0;
    uint8_t SRB_Lun = 0;
    uint16_t SRB_Rsvd1 = 0;
    uint32_t SRB_BufLen = 0;
    uint8_t* SRB_BufPointer = nullptr;
    uint8_t SRB_SenseLen = 14;
    uint8_t SRB_CDBLen = 6;
    uint8_t SRB_HaStat = 0;
    uint8_t SRB_TargStat = 0;
    uint8_t CDBByte[16] = {};
    uint8_t SenseArea[16] = {};

    // Informational results (the SRB_HAInquiry and SRB_GDEVBlock readings of the same block).
    uint8_t HA_Count = 0;
    uint8_t HA_Unique[16] = {};
    uint8_t SRB_DeviceType = 0;
};
