// TFrameComment: one line of text for the caller's buffer, with two check
// boxes that say how widely it applies, kept in the caller's sticky mode:
// 1 all frames ("Assign to All frames"), 2 all and future frames, -1 neither
// (written on OK). At most one of the two boxes is ticked. Without a sticky
// mode the boxes can be ticked but nothing is stored for them.
//
//   char line[128] = "";
//   TFrameComment ask(frame, "Remote Command", "prompt", line, sizeof line, nullptr);
//   if (ask.Execute() == IDOK) use(line);
#pragma once

#include <cstdint>
#include <string>

#include "platform/owl/check_box.h"
#include "platform/owl/dialog.h"
#include "platform/owl/module.h"
#include "platform/owl/validator.h"

inline constexpr int kFrameCommentResource = 21800;
inline constexpr int kCommentPrompt = 4091;
inline constexpr int kCommentEdit = 4090;
inline constexpr int kAssignAll = 22400;
inline constexpr int kAssignAllFuture = 22401;

// Registers templates 21800, 22000 and 22200 with the program's module.
void RegisterReportDialogs();

class TFrameComment : public TDialog {
 public:
  TFrameComment(TWindow* parent, const char* title, const char* prompt, char* buffer, int bufferSize, int* sticky,
                TModule* module = nullptr, TValidator* validator = nullptr);

  void SetupWindow() override;
  void TransferData(TTransferDirection direction) override;

 protected:
  void EvCheckBox();

  int* Sticky;
  std::string Prompt;
  char* Buffer;
  std::int32_t BufferSize;
  TCheckBox* AllFuture;
  TCheckBox* All;

  DECLARE_RESPONSE_TABLE(TFrameComment);
};
