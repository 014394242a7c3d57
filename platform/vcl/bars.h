// TTrackBar, TScrollBar and TProgressBar over the user-interface layer's
// controls. A track bar's and a scroll bar's OnChange runs whenever Position
// changes, by the user or by code (detach it to set quietly).
#pragma once

#include "platform/vcl/controls.h"

namespace vcl {

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };

// A new bar runs from 0 to 10 at position 0, with a line step of 1 and a page step of 2.
class TTrackBar : public TWinControl {
 public:
  explicit TTrackBar(TComponent* AOwner);
  std::string ClassName() const override { return "TTrackBar"; }

  int Min() const { return min_; }
  int Max() const { return max_; }
  // Both one-sided setters hand SetRange the other bound as it stands. To move from 0..10 to
  // 20..30, call SetRange(20, 30) once, since SetMin(20) on its own would ask for the reversed
  // range 20..10.
  void SetMin(int v) { SetRange(v, max_); }
  void SetMax(int v) { SetRange(min_, v); }
  void SetRange(int min, int max);
  int Position() const;
  void SetPosition(int position);
  int LineSize() const { return line_size_; }
  void SetLineSize(int v);
  int PageSize() const { return page_size_; }
  void SetPageSize(int v);
  int Frequency() const { return frequency_; }
  void SetFrequency(int v);
  int SelStart() const { return sel_start_; }
  int SelEnd() const { return sel_end_; }
  void SetSelStart(int v);
  void SetSelEnd(int v);
  // Orientation, TickMarks and TickStyle are plain fields, so assigning one runs no code and by
  // itself tells an existing control nothing.
  TTrackBarOrientation Orientation = trHorizontal;
  TTickMark TickMarks = tmBottomRight;
  TTickStyle TickStyle = tsAuto;
  void SetTick(int value);

  // The thumb's rectangle in the control.
  TRect ThumbRect();
  // The user holds the thumb (the control has the mouse captured).
  bool Dragging();

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void HandleCreated() override;
  void Notify(TMessage& Message) override;
  // An override that does not call this version leaves OnChange unfired.
  virtual void Changed() { Fire(OnChange, this); }

 private:
  int min_ = 0, max_ = 10, position_ = 0, line_size_ = 1, page_size_ = 2, frequency_ = 1;
  int sel_start_ = 0, sel_end_ = 0;
};

enum TScrollBarKind { sbHorizontal, sbVertical };

class TScrollBar : public TWinControl {
 public:
  explicit TScrollBar(TComponent* AOwner);
  std::string ClassName() const override { return "TScrollBar"; }
  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind kind);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetParams(int position, int min, int max);
  int Position() const { return position_; }
  // Goes through SetParams with the current range, so position and range share one path: on a new
  // bar SetPosition(30) becomes SetParams(30, 0, 100).
  void SetPosition(int position) { SetParams(position, min_, max_); }
  int SmallChange = 1;
  int LargeChange = 1;
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void HandleCreated() override;
  void Notify(TMessage& Message) override;

 private:
  TScrollBarKind kind_ = sbHorizontal;
  int min_ = 0, max_ = 100, position_ = 0;
};

class TProgressBar : public TWinControl {
 public:
  explicit TProgressBar(TComponent* AOwner);
  std::string ClassName() const override { return "TProgressBar"; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  // There is no call that sets both bounds, so the order matters when the range moves. From 0..100
  // to 200..300, SetMax(300) before SetMin(200) keeps the minimum below the maximum throughout.
  void SetMin(int v);
  void SetMax(int v);
  int Position() const { return position_; }
  void SetPosition(int v);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void HandleCreated() override;

 private:
  int min_ = 0, max_ = 100, position_ = 0;
};

}  // namespace vcl
