/*
 * Translates a driver's NTSTATUS into the Win32 error code that user mode sees. Pending and
 * success are settled by tests up front, and the remaining statuses are looked up in a fixed table
 * with one fallback code. The table is constant, so calls need no lock.
 */
#include "platform/wdm/win32_status.h"

#include "platform/wdm/ntstatus.h"

namespace wdm {
namespace {

// One row of the table; several statuses may share an error, so the mapping cannot be reversed.
struct Mapping {
  NTSTATUS status;
  DWORD error;
};

// Windows' own pairs for the statuses of this layer and its drivers.
constexpr Mapping kMappings[] = {
    {STATUS_PENDING, 997},                     // ERROR_IO_PENDING
    {STATUS_BUFFER_OVERFLOW, 234},             // ERROR_MORE_DATA
    {STATUS_DEVICE_BUSY, 170},                 // ERROR_BUSY
    {STATUS_UNSUCCESSFUL, 31},                 // ERROR_GEN_FAILURE
    {STATUS_NOT_IMPLEMENTED, 1},               // ERROR_INVALID_FUNCTION
    {STATUS_INVALID_HANDLE, 6},                // ERROR_INVALID_HANDLE
    {STATUS_INVALID_PARAMETER, 87},            // ERROR_INVALID_PARAMETER
    {STATUS_NO_SUCH_DEVICE, 2},                // ERROR_FILE_NOT_FOUND
    {STATUS_INVALID_DEVICE_REQUEST, 1},        // ERROR_INVALID_FUNCTION
    {STATUS_MORE_PROCESSING_REQUIRED, 234},    // ERROR_MORE_DATA
    {STATUS_NO_MEMORY, 8},                     // ERROR_NOT_ENOUGH_MEMORY
    {STATUS_ACCESS_DENIED, 5},                 // ERROR_ACCESS_DENIED
    {STATUS_BUFFER_TOO_SMALL, 122},            // ERROR_INSUFFICIENT_BUFFER
    {STATUS_OBJECT_TYPE_MISMATCH, 1629},       // ERROR_DATATYPE_MISMATCH
    {STATUS_OBJECT_NAME_INVALID, 123},         // ERROR_INVALID_NAME
    {STATUS_OBJECT_NAME_NOT_FOUND, 2},         // ERROR_FILE_NOT_FOUND
    {STATUS_DELETE_PENDING, 5},                // ERROR_ACCESS_DENIED
    {STATUS_INSUFFICIENT_RESOURCES, 1450},     // ERROR_NO_SYSTEM_RESOURCES
    {STATUS_DEVICE_DATA_ERROR, 23},            // ERROR_CRC
    {STATUS_DEVICE_NOT_CONNECTED, 1167},       // ERROR_DEVICE_NOT_CONNECTED
    {STATUS_IO_TIMEOUT, 121},                  // ERROR_SEM_TIMEOUT
    {STATUS_NOT_SUPPORTED, 50},                // ERROR_NOT_SUPPORTED
    {STATUS_CANCELLED, 995},                   // ERROR_OPERATION_ABORTED
    {static_cast<NTSTATUS>(0xC0000106), 206},  // STATUS_NAME_TOO_LONG: ERROR_FILENAME_EXCED_RANGE
    {STATUS_DEVICE_CONFIGURATION_ERROR, 87},   // ERROR_INVALID_PARAMETER
    {STATUS_INVALID_DEVICE_STATE, 22},         // ERROR_BAD_COMMAND
};

}  // namespace

DWORD Win32ErrorOfStatus(NTSTATUS status) {
  // Must precede the success test: STATUS_PENDING has success severity and would otherwise come
  // out as 0.
  if (status == STATUS_PENDING) return 997;
  // Warnings are not successes, so STATUS_BUFFER_OVERFLOW goes on to the table and gives 234.
  if (NT_SUCCESS(status)) return 0;
  // The first matching row wins, so a second row for the same status would have no effect.
  for (const Mapping& mapping : kMappings) {
    if (mapping.status == status) return mapping.error;
  }
  return 317;  // ERROR_MR_MID_NOT_FOUND
}

}  // namespace wdm

// The global name drivers and callers know, with the same answers.
ULONG RtlNtStatusToDosError(NTSTATUS status) { return wdm::Win32ErrorOfStatus(status); }
