// BuildCommDCB: mode strings in both of their forms.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/kernel/internal/text_case.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/serial_port.h"

namespace {

using winlayer::internal::EqualsIgnoreCase;

// Returns a view into the caller's characters, not a copy, so every piece that Split and the
// parsers hand on is valid only while the definition string lives. Text made of blanks alone gives
// an empty view, which the parsers treat as a missing value.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Takes plain decimal digits only: a sign, a blank or a point fails. The limit of nine digits
// keeps the value at 999999999 or less, so the multiplication below cannot overflow a DWORD. On
// failure *number is left alone.
bool ParseNumber(std::string_view text, DWORD* number) {
  if (text.empty() || text.size() > 9) return false;
  DWORD value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<DWORD>(c - '0');
  }
  *number = value;
  return true;
}

// The mode command's baud rates, which may be given by their first two digits.
bool ParseBaud(std::string_view text, DWORD* rate) {
  DWORD number = 0;
  if (!ParseNumber(text, &number)) return false;
  static constexpr DWORD kShort[][2] = {{11, 110},  {15, 150},  {30, 300},  {60, 600},  {12, 1200},
                                        {24, 2400}, {48, 4800}, {96, 9600}, {19, 19200}};
  // The table is looked up by value: "96" becomes 9600 and "19" becomes 19200, while "9600"
  // matches no entry and stays as given. An expanded rate equals none of the later short forms, so
  // going on through the loop cannot change it twice.
  for (const auto& entry : kShort) {
    if (number == entry[0]) number = entry[1];
  }
  // Checked after the expansion, because short forms such as 11 or 24 are themselves below 50.
  // "75" passes as a literal rate; "20" is refused.
  if (number < 50) return false;
  *rate = number;
  return true;
}

bool ParseParity(std::string_view text, BYTE* parity) {
  if (text.size() != 1) return false;
  switch (winlayer::internal::FoldCase(text[0])) {
    case 'n':
      *parity = NOPARITY;
      return true;
    case 'o':
      *parity = ODDPARITY;
      return true;
    case 'e':
      *parity = EVENPARITY;
      return true;
    case 'm':
      *parity = MARKPARITY;
      return true;
    case 's':
      *parity = SPACEPARITY;
      return true;
    default:
      return false;
  }
}

bool ParseData(std::string_view text, BYTE* size) {
  DWORD number = 0;
  if (!ParseNumber(text, &number) || number < 5 || number > 8) return false;
  *size = static_cast<BYTE>(number);
  return true;
}

// The match is on the text, not on a number, so "1.5" needs no fraction parsing and a spelling
// such as "1.0" or "01" is refused.
bool ParseStop(std::string_view text, BYTE* stop) {
  if (text == "1")
    *stop = ONESTOPBIT;
  else if (text == "1.5")
    *stop = ONE5STOPBITS;
  else if (text == "2")
    *stop = TWOSTOPBITS;
  else
    return false;
  return true;
}

bool ParseSwitch(std::string_view text, bool* on) {
  if (EqualsIgnoreCase(text, "on"))
    *on = true;
  else if (EqualsIgnoreCase(text, "off"))
    *on = false;
  else
    return false;
  return true;
}

// Keeps empty parts, since the comma form gives them a meaning: "9600,,8" yields "9600", "" and
// "8". Empty text still yields one empty part.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t end = text.find_first_of(separators);
    parts.push_back(Trim(text.substr(0, end)));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

// "9600,N,8,1[,x|p]"
bool ParseOldForm(std::string_view text, DCB* dcb, bool* stop_given) {
  const std::vector<std::string_view> parts = Split(text, ",");
  if (parts.empty() || parts.size() > 5 || !ParseBaud(parts[0], &dcb->BaudRate)) return false;
  // Position decides the meaning, and an empty or absent field leaves the DCB's current value in
  // place: "9600,,7" changes the rate and the data bits but not the parity. Only the rate is
  // required.
  if (parts.size() > 1 && !parts[1].empty() && !ParseParity(parts[1], &dcb->Parity)) return false;
  if (parts.size() > 2 && !parts[2].empty() && !ParseData(parts[2], &dcb->ByteSize)) return false;
  if (parts.size() > 3 && !parts[3].empty()) {
    if (!ParseStop(parts[3], &dcb->StopBits)) return false;
    *stop_given = true;
  }
  if (parts.size() > 4 && !parts[4].empty()) {
    // A flow field longer than one character is turned into '?', which matches neither letter and
    // so ends in the refusal below.
    const char flow = winlayer::internal::FoldCase(parts[4].size() == 1 ? parts[4][0] : '?');
    if (flow == 'x') {
      dcb->fOutX = dcb->fInX = 1;
    } else if (flow == 'p') {
      dcb->fOutxCtsFlow = dcb->fOutxDsrFlow = 1;
      dcb->fDtrControl = DTR_CONTROL_HANDSHAKE;
      dcb->fRtsControl = RTS_CONTROL_HANDSHAKE;
    } else {
      return false;
    }
  }
  return true;
}

// "baud=9600 parity=N data=8 stop=1 ..."
bool ParseKeyForm(std::string_view text, DCB* dcb, bool* stop_given) {
  for (std::string_view token : Split(text, " \t")) {
    // Runs of blanks between settings come out of Split as empty tokens, so they are skipped here.
    // Blanks around '=' are not allowed for: "baud = 9600" gives the token "baud", which has no
    // '=' and fails.
    if (token.empty()) continue;
    const std::size_t equals = token.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view key = token.substr(0, equals);
    const std::string_view value = token.substr(equals + 1);
    bool on = false;
    bool ok = true;
    if (EqualsIgnoreCase(key, "baud")) {
      ok = ParseBaud(value, &dcb->BaudRate);
    } else if (EqualsIgnoreCase(key, "parity")) {
      ok = ParseParity(value, &dcb->Parity);
    } else if (EqualsIgnoreCase(key, "data")) {
      ok = ParseData(value, &dcb->ByteSize);
    } else if (EqualsIgnoreCase(key, "stop")) {
      ok = ParseStop(value, &dcb->StopBits);
      *stop_given = true;
    } else if (EqualsIgnoreCase(key, "to")) {
      ok = ParseSwitch(value, &on);  // a time-out setting: not part of the DCB
    } else if (EqualsIgnoreCase(key, "xon")) {
      ok = ParseSwitch(value, &on);
      dcb->fOutX = dcb->fInX = on;
    } else if (EqualsIgnoreCase(key, "odsr")) {
      ok = ParseSwitch(value, &on);
      dcb->fOutxDsrFlow = on;
    } else if (EqualsIgnoreCase(key, "octs")) {
      ok = ParseSwitch(value, &on);
      dcb->fOutxCtsFlow = on;
    } else if (EqualsIgnoreCase(key, "idsr")) {
      ok = ParseSwitch(value, &on);
      dcb->fDsrSensitivity = on;
    } else if (EqualsIgnoreCase(key, "dtr")) {
      // "hs" is tried before the on/off switch, which would refuse it. The assignment inside the
      // condition keeps ParseSwitch's verdict in ok, so that any other word fails the whole
      // string.
      if (EqualsIgnoreCase(value, "hs"))
        dcb->fDtrControl = DTR_CONTROL_HANDSHAKE;
      else if ((ok = ParseSwitch(value, &on)))
        dcb->fDtrControl = on ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    } else if (EqualsIgnoreCase(key, "rts")) {
      if (EqualsIgnoreCase(value, "hs"))
        dcb->fRtsControl = RTS_CONTROL_HANDSHAKE;
      else if (EqualsIgnoreCase(value, "tg"))
        dcb->fRtsControl = RTS_CONTROL_TOGGLE;
      else if ((ok = ParseSwitch(value, &on)))
        dcb->fRtsControl = on ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    } else {
      ok = false;
    }
    // The first bad setting ends the parse, with earlier ones already stored. That does no harm
    // because BuildCommDCB passes a scratch DCB and drops it on failure.
    if (!ok) return false;
  }
  return true;
}

}  // namespace

BOOL BuildCommDCB(LPCSTR definition, LPDCB dcb) {
  if (!definition || !dcb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string_view text = Trim(definition);
  // An optional device prefix is cut off up to its colon: "COM1: baud=9600" leaves "baud=9600".
  // The port number is not looked at. Without a colon the text stays whole and then fails as a
  // baud rate or a key.
  if (text.size() >= 4 && EqualsIgnoreCase(text.substr(0, 3), "COM")) {
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) text = Trim(text.substr(colon + 1));
  }
  // Work goes on in a copy, so a refused string leaves the caller's DCB untouched. Fields that the
  // string does not mention keep the caller's values, except the flow control and line settings
  // reset below, which start from the same defaults on each call.
  DCB result = *dcb;
  result.DCBlength = sizeof(DCB);
  result.fBinary = 1;
  result.fOutX = result.fInX = 0;
  result.fOutxCtsFlow = result.fOutxDsrFlow = 0;
  result.fDsrSensitivity = 0;
  result.fDtrControl = DTR_CONTROL_ENABLE;
  result.fRtsControl = RTS_CONTROL_ENABLE;
  bool stop_given = false;
  // A single '=' anywhere selects the key form; the two forms cannot be mixed.
  const bool parsed = text.find('=') != std::string_view::npos ? ParseKeyForm(text, &result, &stop_given)
                                                               : ParseOldForm(text, &result, &stop_given);
  if (!parsed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Has to follow the parse, as it needs the final rate: "11,N,8" becomes 110 baud with two stop
  // bits, while "11,N,8,1" keeps one because the string asked for it.
  if (result.BaudRate == 110 && !stop_given) result.StopBits = TWOSTOPBITS;
  result.fParity = result.Parity != NOPARITY;
  *dcb = result;
  return TRUE;
}
