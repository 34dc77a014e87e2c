#pragma once
// Checks a TrueType file before the font reader sees it. The reader trusts every offset and count it finds, so a
// cut-off or damaged file would make it read far outside the file; this walks the same tables the same way, with
// bounds: the table directory, maxp, head, hhea, hmtx, loca and every glyph's outline (composites included, with
// no loops), the character map the reader picks, and the kerning it reads (kern, and GPOS pair adjustments).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Gl {

// Why the font at offset fontStart of data cannot be read safely, or nothing when it can. Fonts with other
// outlines than TrueType's (CFF) are refused too.
std::optional<std::string> CheckTrueType(const std::vector<std::uint8_t>& data, std::uint32_t fontStart);

}  // namespace Platform::Gl
