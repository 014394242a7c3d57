// Kernova's interface for user-mode programs: the device interface class, the
// device control codes and the byte layouts of their records. Included by the
// driver and by programs that open its interface; depends on nothing else.
//
// A program opens the interface path itself for control requests, or the path
// followed by "\PIPEnn" (any text ending in a decimal number) for reads and
// writes on pipe nn of the selected interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kernova {

// The interface class used when the registry names none (value "ClassGUID").
inline constexpr char kDefaultClassGuidText[] = "{00A72D2B-F93A-418E-AB72-D7C43154CB75}";

constexpr std::uint32_t ControlCode(std::uint32_t function, std::uint32_t method, std::uint32_t access) {
  return (0x22u << 16) | (access << 14) | (function << 2) | method;
}
inline constexpr std::uint32_t kBuffered = 0;
inline constexpr std::uint32_t kInDirect = 1;
inline constexpr std::uint32_t kOutDirect = 2;

}  // namespace kernova

inline constexpr std::uint32_t IOCTL_GET_DRIVER_VERSION = kernova::ControlCode(0x100, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_GET_DEVICE_DESCRIPTOR = kernova::ControlCode(0x102, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_GET_CONFIG_DESCRIPTOR = kernova::ControlCode(0x103, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_GET_STRING_DESCRIPTOR = kernova::ControlCode(0x104, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_GET_PIPE_INFO = kernova::ControlCode(0x105, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_RESET_PIPE = kernova::ControlCode(0x106, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_ABORT_PIPE = kernova::ControlCode(0x107, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_VENDOR_REQUEST = kernova::ControlCode(0x108, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_VENDOR_OR_CLASS_REQUEST = kernova::ControlCode(0x109, kernova::kInDirect, 0);
inline constexpr std::uint32_t IOCTL_BULK_READ = kernova::ControlCode(0x10A, kernova::kInDirect, 0);
inline constexpr std::uint32_t IOCTL_BULK_WRITE = kernova::ControlCode(0x10B, kernova::kOutDirect, 0);
inline constexpr std::uint32_t IOCTL_SELECT_INTERFACE = kernova::ControlCode(0x10C, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_GET_DEVICE_POWER_STATE = kernova::ControlCode(0x10D, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_RESET_PARENT_PORT = kernova::ControlCode(0x10E, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_GET_PARENT_PORT_STATUS = kernova::ControlCode(0x10F, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_GET_USBDI_VERSION = kernova::ControlCode(0x110, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_CYCLE_PORT = kernova::ControlCode(0x111, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_UNNAMED_112 = kernova::ControlCode(0x112, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_UNNAMED_113 = kernova::ControlCode(0x113, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_GET_PROPERTY = kernova::ControlCode(0x163, kernova::kBuffered, 0);
inline constexpr std::uint32_t IOCTL_SET_PROPERTY = kernova::ControlCode(0x163, kernova::kBuffered, 2);

static_assert(IOCTL_GET_DRIVER_VERSION == 0x220400 && IOCTL_GET_DEVICE_DESCRIPTOR == 0x220408 &&
              IOCTL_GET_CONFIG_DESCRIPTOR == 0x22040C && IOCTL_GET_STRING_DESCRIPTOR == 0x220410 &&
              IOCTL_GET_PIPE_INFO == 0x220414 && IOCTL_RESET_PIPE == 0x220418 && IOCTL_ABORT_PIPE == 0x22041C &&
              IOCTL_VENDOR_REQUEST == 0x220420 && IOCTL_VENDOR_OR_CLASS_REQUEST == 0x220425 &&
              IOCTL_BULK_READ == 0x220429 && IOCTL_BULK_WRITE == 0x22042E && IOCTL_SELECT_INTERFACE == 0x220430 &&
              IOCTL_GET_DEVICE_POWER_STATE == 0x220434 && IOCTL_RESET_PARENT_PORT == 0x220438 &&
              IOCTL_GET_PARENT_PORT_STATUS == 0x22043C && IOCTL_GET_USBDI_VERSION == 0x220440 &&
              IOCTL_CYCLE_PORT == 0x220444 && IOCTL_UNNAMED_112 == 0x220448 && IOCTL_UNNAMED_113 == 0x22044C &&
              IOCTL_GET_PROPERTY == 0x22058C && IOCTL_SET_PROPERTY == 0x22858C);

#pragma pack(push, 1)
// Input of IOCTL_VENDOR_REQUEST (10 bytes, little-endian).
struct VendorRequestRecord {
  std::uint8_t Request;    // 0: request code
  std::uint8_t Reserved;   // 1: alignment
  std::uint16_t Value;     // 2
  std::uint16_t Index;     // 4
  std::uint16_t Length;    // 6: bytes of the data stage
  std::uint8_t Direction;  // 8: 0 host to device, any other value device to host
  std::uint8_t Data;       // 9: the data byte sent host to device
};

// Input of IOCTL_VENDOR_OR_CLASS_REQUEST (10 bytes).
struct VendorOrClassRequestRecord {
  std::uint8_t Direction;     // 0: 0 host to device, any other value device to host
  std::uint8_t RequestType;   // 1: 1 class, 2 vendor
  std::uint8_t Recipient;     // 2: 0 device, 1 interface, 2 endpoint, 3 other
  std::uint8_t ReservedBits;  // 3: not used
  std::uint8_t Request;       // 4: request code
  std::uint8_t Reserved;      // 5: alignment
  std::uint16_t Value;        // 6
  std::uint16_t Index;        // 8
};

// Input of IOCTL_GET_STRING_DESCRIPTOR (3 bytes).
struct StringDescriptorRequestRecord {
  std::uint8_t Index;        // 0: string index
  std::uint16_t LanguageId;  // 1: unaligned
};

// Output of IOCTL_GET_PROPERTY, input of IOCTL_SET_PROPERTY (16 bytes).
struct PropertyRecord {
  std::uint8_t RenumOnHibernate;  // 0: its low byte
  std::uint8_t Unused[3];         // 1..3: written as 0
  std::uint32_t MaxTransfer;      // 4
  std::uint8_t Reserved[8];       // 8..15: written as 0
};
#pragma pack(pop)
static_assert(sizeof(VendorRequestRecord) == 10 && offsetof(VendorRequestRecord, Length) == 6 &&
              offsetof(VendorRequestRecord, Data) == 9);
static_assert(sizeof(VendorOrClassRequestRecord) == 10 && offsetof(VendorOrClassRequestRecord, Value) == 6 &&
              offsetof(VendorOrClassRequestRecord, Index) == 8);
static_assert(sizeof(StringDescriptorRequestRecord) == 3 && offsetof(StringDescriptorRequestRecord, LanguageId) == 1);
static_assert(sizeof(PropertyRecord) == 16 && offsetof(PropertyRecord, MaxTransfer) == 4);

// IOCTL_GET_PIPE_INFO answers with the selected interface's information block:
// 16 bytes, then 20 per pipe.
namespace kernova::pipe_info {
inline constexpr std::size_t kLength = 0;            // u16: bytes of the block
inline constexpr std::size_t kInterfaceNumber = 2;   // u8
inline constexpr std::size_t kAlternateSetting = 3;  // u8
inline constexpr std::size_t kClass = 4;             // u8
inline constexpr std::size_t kNumberOfPipes = 12;    // u32
inline constexpr std::size_t kFirstPipe = 16;        // then one entry per pipe:
inline constexpr std::size_t kPipeEntryBytes = 20;
inline constexpr std::size_t kMaximumPacketSize = 0;     // u16
inline constexpr std::size_t kEndpointAddress = 2;       // u8
inline constexpr std::size_t kPipeType = 4;              // u32: 0 control, 1 isochronous, 2 bulk, 3 interrupt
inline constexpr std::size_t kPipeHandle = 8;            // u32
inline constexpr std::size_t kMaximumTransferSize = 12;  // u32
}  // namespace kernova::pipe_info
