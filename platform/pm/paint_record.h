// A frame's paint kept as the list of what it drew. The next paint is
// compared with it: a pixel that no differing step touches in either paint
// comes out the same, so only the rectangles of the differing steps need
// drawing and sending to the screen again. A monitor that repaints every
// second mostly changes a clock and a few numbers.
#pragma once

#include "platform/pm/driver.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::pm {

class PaintRecording final : public PaintSurface {
  public:
    // The pixels a text may touch, in frame coordinates: its box with room
    // for overhangs. With `from`, those its characters from there on may
    // touch, where characters before them are placed and drawn the same
    // whatever follows (else the whole text's).
    using TextBounds = std::function<RECTL(const FontRequest& font, POINTL baseline,
                                           std::string_view text, std::size_t from)>;

    explicit PaintRecording(TextBounds textBounds) : textBounds_(std::move(textBounds)) {}

    void fillRect(const PaintTarget& target, const RECTL& rect, ULONG rgb, LONG mix) override;
    void drawLine(const PaintTarget& target, POINTL from, POINTL to, ULONG rgb, LONG mix) override;
    void drawText(const PaintTarget& target, const FontRequest& font, POINTL baseline,
                  std::string_view text, ULONG rgb, LONG mix) override;
    void drawBitmap(const PaintTarget& target, const SharedBitmap& bitmap, POINTL at) override;
    void fillPattern(const PaintTarget& target, const RECTL& rect, const AreaPattern& pattern,
                     ULONG fore, ULONG back, LONG rop) override;

    // Frame rectangles outside which this paint leaves every pixel as
    // `before` left it (empty ones left out).
    std::vector<RECTL> differencesFrom(const PaintRecording& before) const;
    // Draws, in order, the steps whose pixels reach into any of `areas`.
    void replay(PaintSurface& onto, const std::vector<RECTL>& areas) const;

  private:
    enum class Kind { Fill, Line, Text, Bitmap, Pattern };
    struct Step {
        Kind kind;
        PaintTarget target;
        RECTL rect;       // Fill, Pattern: the rectangle; Line: from and to; Text: the
                          // baseline; Bitmap: its lower left corner
        FontRequest font; // Text
        std::string text;
        ULONG rgb;
        LONG mix;
        RECTL reach; // frame pixels it may touch, clipped
        SharedBitmap bitmap = nullptr; // Bitmap
        AreaPattern pattern = {};      // Pattern, with the colour of its clear bits
        ULONG back = 0;                // and its raster operation
        LONG rop = 0;
        bool sameDrawingAs(const Step& other) const;
    };
    void add(Step step, RECTL reach);

    TextBounds textBounds_;
    std::vector<Step> steps_;
};

} // namespace platform::pm
