/*
 * Walks the tables of a TrueType font held in memory and reports the first fault as text.
 * CheckTrueType wraps the data in Bytes and calls CheckFont, which checks the directory, fills a
 * Font with table bounds, glyph count and loca format, and passes it to the character map, glyph
 * and positioning checks. Those rely on what CheckFont has proved by then, so its order matters. A
 * fault travels as a thrown Damage, which ends the walk from any depth.
 */
#include "engine/render/gl/font_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace Platform::Gl {
namespace {

// A fault found, with the table it was found in.
struct Damage {
  // A clause such as "it has no glyphs", handed to the caller of CheckTrueType unchanged.
  std::string reason;
};

// Big-endian reads of the file, each checked against the end of the part it belongs to.
class Bytes {
 public:
  explicit Bytes(const std::vector<std::uint8_t>& data) : data_(data) {}
  std::size_t Size() const { return data_.size(); }

  // Both at and end are absolute offsets in the file; what only names the part in the fault's
  // text.
  std::uint32_t U8(std::uint64_t at, std::uint64_t end, const char* what) const {
    Need(at, 1, end, what);
    return data_[at];
  }
  std::uint32_t U16(std::uint64_t at, std::uint64_t end, const char* what) const {
    Need(at, 2, end, what);
    return static_cast<std::uint32_t>(data_[at] << 8 | data_[at + 1]);
  }
  std::int32_t S16(std::uint64_t at, std::uint64_t end, const char* what) const {
    // The cast gives the 16 bits their sign: 0xFFFF becomes -1. CheckGlyph tells composites by it.
    return static_cast<std::int16_t>(U16(at, end, what));
  }
  std::uint32_t U32(std::uint64_t at, std::uint64_t end, const char* what) const {
    Need(at, 4, end, what);
    // The first byte is widened before its shift, since a byte of 128 or more shifted by 24 does
    // not fit an int.
    return static_cast<std::uint32_t>(data_[at]) << 24 | data_[at + 1] << 16 | data_[at + 2] << 8 | data_[at + 3];
  }
  // Throws unless size bytes from at lie before end (and in the file).
  void Need(std::uint64_t at, std::uint64_t size, std::uint64_t end, const char* what) const {
    // The sums are 64-bit, so offsets built from 32-bit fields cannot wrap round and pass. Ending
    // exactly at the limit is allowed: 2 bytes from 10 fit an end of 12.
    if (at + size > std::min<std::uint64_t>(end, data_.size()))
      throw Damage{fmt::format("the {} runs past the end of its table or the file", what)};
  }

 private:
  // A reference, so the vector must outlive this object.
  const std::vector<std::uint8_t>& data_;
};

// A table's place as absolute offsets, with end one past its last byte.
struct Table {
  std::uint64_t at = 0, end = 0;
  // FindTable refuses an offset of 0, so even an empty table that was found has an end above 0.
  bool Found() const { return end > 0; }
};

// What the checks share. The counts at the end hold only once CheckFont has read them from maxp
// and head.
struct Font {
  const Bytes& bytes;
  Table cmap, loca, head, glyf, hhea, hmtx, kern, gpos, maxp;
  std::uint32_t glyphs = 0;
  std::uint32_t locaFormat = 0;
};

// The first table of that tag, as the reader finds it; its bounds are checked.
Table FindTable(const Bytes& b, std::uint64_t fontStart, const char* tag) {
  const std::uint32_t count = b.U16(fontStart + 4, b.Size(), "table directory");
  b.Need(fontStart + 12, 16ull * count, b.Size(), "table directory");
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t record = fontStart + 12 + 16ull * i;
    std::uint32_t wanted = 0;
    // Packs the tag as U32 reads it, so that one comparison does: "cmap" becomes 0x636D6170.
    for (int c = 0; c < 4; ++c) wanted = wanted << 8 | static_cast<unsigned char>(tag[c]);
    if (b.U32(record, b.Size(), "table directory") == wanted) {
      const std::uint64_t at = b.U32(record + 8, b.Size(), "table directory");
      const std::uint64_t length = b.U32(record + 12, b.Size(), "table directory");
      if (at == 0 || at + length > b.Size()) throw Damage{fmt::format("the table \"{}\" lies outside the file", tag)};
      return {at, at + length};
    }
  }
  // A missing table is no fault here; CheckFont decides which ones must exist.
  return {};
}

// The outline of glyph g: its bytes as loca gives them, checked the way the reader walks them. Composites are
// followed into their parts, which must exist and must not lead back to a glyph on the way (the reader would
// recurse for ever).
void CheckGlyph(const Font& f, std::uint32_t g, std::vector<std::uint8_t>& state, int depth) {
  const Bytes& b = f.bytes;
  // States are 0 for unseen, 1 for being walked and 2 for done. A part shared by many composites
  // is thus walked once.
  if (state[g] == 2) return;
  // If glyph 5 uses 7 and 7 uses 5, the walk comes back to 5 while it is still marked 1.
  if (state[g] == 1) throw Damage{fmt::format("glyph {} is made of itself", g)};
  if (depth > 16) throw Damage{fmt::format("glyph {} nests its parts too deep", g)};
  state[g] = 1;
  // The short form stores half the offset, so an entry of 300 means byte 600; the long form stores
  // bytes.
  const std::uint64_t from = f.locaFormat == 0 ? 2ull * b.U16(f.loca.at + 2ull * g, f.loca.end, "loca")
                                               : b.U32(f.loca.at + 4ull * g, f.loca.end, "loca");
  // A glyph ends where the next one starts, which is why loca has one entry more than there are
  // glyphs.
  const std::uint64_t to = f.locaFormat == 0 ? 2ull * b.U16(f.loca.at + 2ull * g + 2, f.loca.end, "loca")
                                             : b.U32(f.loca.at + 4ull * g + 4, f.loca.end, "loca");
  if (to < from || f.glyf.at + to > f.glyf.end) throw Damage{fmt::format("glyph {} lies outside glyf", g)};
  // Equal offsets mean a glyph without an outline, such as a space, which has no header to read.
  if (to > from) {
    const std::uint64_t at = f.glyf.at + from, end = f.glyf.at + to;
    const std::int32_t contours = b.S16(at, end, "glyph header");
    b.Need(at, 10, end, "glyph header");
    if (contours > 0) {
      std::uint32_t points = 0;
      for (std::int32_t c = 0; c < contours; ++c) {
        // The file gives the index of each contour's last point; adding 1 turns it into a point
        // count. Ends of 3 and 7 give 4, then 8 points, and the final value sizes the flag walk
        // below.
        const std::uint32_t last = b.U16(at + 10 + 2ull * c, end, "glyph outline") + 1;
        if (last <= points && c > 0) throw Damage{fmt::format("glyph {} has contours out of order", g)};
        points = last;
      }
      const std::uint64_t instructions = b.U16(at + 10 + 2ull * contours, end, "glyph outline");
      // Skips the 10-byte header, the contour ends, the 2-byte instruction length and the
      // instructions: 2 contours with 20 instruction bytes put the flags at 36.
      std::uint64_t p = at + 12 + 2ull * contours + instructions;
      std::uint64_t coordinates = 0;
      std::uint32_t flags = 0, repeat = 0;
      for (std::uint32_t i = 0; i < points; ++i) {
        if (repeat == 0) {
          flags = b.U8(p++, end, "glyph outline");
          // The next byte says how many further points share this flag: a repeat of 3 covers 4
          // points in all.
          if (flags & 8) repeat = b.U8(p++, end, "glyph outline");
        } else {
          --repeat;
        }
        // For x, bit 2 means one byte; without it, bit 16 means the value is unchanged and takes
        // none, else it takes two. Bits 4 and 32 do the same for y, so flags of 0 cost 4 bytes and
        // flags of 48 none.
        coordinates += (flags & 2) ? 1 : (flags & 16) ? 0 : 2;
        coordinates += (flags & 4) ? 1 : (flags & 32) ? 0 : 2;
      }
      // All x values and then all y values follow the flags, so one total is enough to bound both.
      b.Need(p, coordinates, end, "glyph outline");
    } else if (contours < 0) {
      std::uint64_t p = at + 10;
      for (bool more = true; more;) {
        const std::uint32_t flags = b.U16(p, end, "composite glyph");
        const std::uint32_t part = b.U16(p + 2, end, "composite glyph");
        p += 4;
        // The reader knows parts placed by offsets only.
        if (!(flags & 2)) throw Damage{fmt::format("glyph {} places a part by points", g)};
        // Bit 1 makes the two offsets 16-bit instead of 8-bit.
        p += (flags & 1) ? 4 : 2;
        // An optional transform follows: one scale, separate x and y scales, or a 2 by 2 matrix,
        // at 2 bytes a number. Flags of 0x09 therefore add 4 + 2 bytes.
        p += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
        b.Need(at, p - at, end, "composite glyph");
        // Must come before the recursion, which indexes state by the part's number.
        if (part >= f.glyphs) throw Damage{fmt::format("glyph {} is made of glyph {}, which is not there", g, part)};
        CheckGlyph(f, part, state, depth + 1);
        // A file that sets this bit for ever still ends the loop: p grows by at least 6 each round
        // until a read passes end.
        more = flags & 0x20;
      }
    }
  }
  // Set only after every part has passed; a fault leaves by exception and ends the whole check.
  state[g] = 2;
}

// A character map in a form the reader reads (0, 4, 6, 12, 13); other forms it skips.
void CheckCharacterMap(const Font& f, std::uint64_t at) {
  const Bytes& b = f.bytes;
  const std::uint64_t end = f.cmap.end;
  const std::uint32_t format = b.U16(at, end, "character map");
  if (format == 0) {
    b.Need(at, std::max<std::uint32_t>(6, b.U16(at + 2, end, "character map")), end, "character map");
  } else if (format == 6) {
    // Format 6 is a plain list: the count is at 8 and the 2-byte glyph numbers start at 10.
    b.Need(at + 10, 2ull * b.U16(at + 8, end, "character map"), end, "character map");
  } else if (format == 4) {
    const std::uint64_t length = b.U16(at + 2, end, "character map");
    // From here on reads are held to the map's own length, not just to the end of cmap.
    const std::uint64_t mapEnd = at + length;
    b.Need(at, length, end, "character map");
    // The file stores twice the segment count, so an odd value is refused.
    const std::uint32_t doubled = b.U16(at + 6, mapEnd, "character map");
    const std::uint32_t segments = doubled / 2;
    if (segments == 0 || doubled % 2) throw Damage{"the character map has no whole segments"};
    // The reader's search takes these three on trust: they must be the ones the segment count gives.
    std::uint32_t power = 1, log = 0;
    while (power * 2 <= segments) power *= 2, ++log;
    // With 39 segments, power is 32 and log is 5, so the fields must be 64, 5 and 14.
    if (b.U16(at + 8, mapEnd, "character map") != 2 * power || b.U16(at + 10, mapEnd, "character map") != log ||
        b.U16(at + 12, mapEnd, "character map") != 2 * (segments - power))
      throw Damage{"the character map's search fields do not match its segments"};
    // Four 2-byte arrays, one entry a segment in each, plus a 14-byte header and 2 bytes of
    // padding after the first array.
    b.Need(at, 16 + 8ull * segments, mapEnd, "character map");
    for (std::uint32_t s = 0; s < segments; ++s) {
      const std::uint32_t last = b.U16(at + 14 + 2ull * s, mapEnd, "character map");
      const std::uint32_t first = b.U16(at + 16 + 2ull * segments + 2ull * s, mapEnd, "character map");
      // The range offset counts from its own place in the file, so that place is kept as well as
      // the value.
      const std::uint64_t rangeOffsetAt = at + 16 + 6ull * segments + 2ull * s;
      const std::uint32_t rangeOffset = b.U16(rangeOffsetAt, mapEnd, "character map");
      // An offset of 0 means the segment uses no glyph list, and a reversed range holds no
      // characters.
      if (rangeOffset == 0 || first > last) continue;
      // Checking the entry of the last character covers the earlier ones: for 65 to 90 it lies 50
      // bytes after the first.
      b.Need(rangeOffsetAt + rangeOffset + 2ull * (last - first), 2, mapEnd, "character map's glyph list");
    }
  } else if (format == 12 || format == 13) {
    const std::uint64_t length = b.U32(at + 4, end, "character map");
    b.Need(at, length, end, "character map");
    // Groups of 12 bytes follow a 16-byte header, and must fit the length the map states.
    b.Need(at + 16, 12ull * b.U32(at + 12, at + length, "character map"), at + length, "character map");
  }
}

// A coverage table; returns one more than the highest coverage index it can give.
std::uint64_t CheckCoverage(const Bytes& b, std::uint64_t at, std::uint64_t end) {
  const std::uint32_t format = b.U16(at, end, "kerning coverage");
  const std::uint32_t count = b.U16(at + 2, end, "kerning coverage");
  if (format == 1) {
    b.Need(at + 4, 2ull * count, end, "kerning coverage");
    // Format 1 lists glyphs one by one, and a glyph's position is its index.
    return count;
  }
  if (format != 2) return 0;  // the reader finds nothing in it
  b.Need(at + 4, 6ull * count, end, "kerning coverage");
  std::uint64_t most = 0;
  for (std::uint32_t r = 0; r < count; ++r) {
    const std::uint64_t record = at + 4 + 6ull * r;
    const std::uint32_t first = b.U16(record, end, "kerning coverage");
    const std::uint32_t last = b.U16(record + 2, end, "kerning coverage");
    // A range gives its first glyph the stored index and counts up: glyphs 40 to 44 from index 10
    // reach 14, so the result is 15. Ranges may claim indices far above count, hence the maximum.
    if (last >= first)
      most = std::max<std::uint64_t>(most, b.U16(record + 4, end, "kerning coverage") + last - first + 1);
  }
  return most;
}

// Format 1 has one 2-byte class a glyph from byte 6, format 2 has 6-byte ranges from byte 4. Any
// other format passes with only that field read.
void CheckClassDefinition(const Bytes& b, std::uint64_t at, std::uint64_t end) {
  const std::uint32_t format = b.U16(at, end, "kerning classes");
  if (format == 1) b.Need(at + 6, 2ull * b.U16(at + 4, end, "kerning classes"), end, "kerning classes");
  if (format == 2) b.Need(at + 4, 6ull * b.U16(at + 2, end, "kerning classes"), end, "kerning classes");
}

// The pair adjustments the reader takes its kerning from.
void CheckPositioning(const Font& f) {
  const Bytes& b = f.bytes;
  const std::uint64_t at = f.gpos.at, end = f.gpos.end;
  if (b.U16(at, end, "GPOS") != 1 || b.U16(at + 2, end, "GPOS") != 0) return;  // a version the reader skips
  // Offsets in GPOS are relative to the structure that holds them: the list to the table, a lookup
  // to the list, a subtable to its lookup, and coverage, sets and classes to the subtable.
  const std::uint64_t list = at + b.U16(at + 8, end, "GPOS");
  const std::uint32_t lookups = b.U16(list, end, "GPOS lookup list");
  for (std::uint32_t i = 0; i < lookups; ++i) {
    const std::uint64_t lookup = list + b.U16(list + 2 + 2ull * i, end, "GPOS lookup list");
    const std::uint32_t type = b.U16(lookup, end, "GPOS lookup");
    const std::uint32_t subtables = b.U16(lookup + 4, end, "GPOS lookup");
    if (type != 2) continue;
    for (std::uint32_t s = 0; s < subtables; ++s) {
      const std::uint64_t table = lookup + b.U16(lookup + 6 + 2ull * s, end, "GPOS lookup");
      const std::uint32_t format = b.U16(table, end, "GPOS pair adjustment");
      const std::uint64_t covered = CheckCoverage(b, table + b.U16(table + 2, end, "GPOS pair adjustment"), end);
      // These formats mean a single 2-byte advance for the first glyph and nothing for the second;
      // the entry sizes checked below depend on that.
      if (b.U16(table + 4, end, "GPOS pair adjustment") != 4 || b.U16(table + 6, end, "GPOS pair adjustment") != 0)
        continue;  // value formats the reader skips
      if (format == 1) {
        // The reader looks up a pair set for any index the coverage gives before it checks the count.
        b.Need(table + 10, 2 * std::max<std::uint64_t>(covered, b.U16(table + 8, end, "GPOS pair adjustment")), end,
               "GPOS pair adjustment");
        const std::uint32_t sets = b.U16(table + 8, end, "GPOS pair adjustment");
        // Only the sets the table counts are followed; slots beyond them need merely be readable.
        for (std::uint32_t p = 0; p < sets; ++p) {
          const std::uint64_t set = table + b.U16(table + 10 + 2ull * p, end, "GPOS pair adjustment");
          // Each pair is the second glyph and its adjustment, 2 bytes each, after a 2-byte count.
          b.Need(set + 2, 4ull * b.U16(set, end, "GPOS pair set"), end, "GPOS pair set");
        }
      } else if (format == 2) {
        CheckClassDefinition(b, table + b.U16(table + 8, end, "GPOS pair adjustment"), end);
        CheckClassDefinition(b, table + b.U16(table + 10, end, "GPOS pair adjustment"), end);
        const std::uint64_t classes1 = b.U16(table + 12, end, "GPOS pair adjustment");
        const std::uint64_t classes2 = b.U16(table + 14, end, "GPOS pair adjustment");
        // One 2-byte value for each pairing of classes: 3 by 4 classes take 24 bytes. The counts
        // are 64-bit so that the product cannot overflow.
        b.Need(table + 16, 2 * classes1 * classes2, end, "GPOS class pairs");
      }
    }
  }
}

void CheckFont(const Bytes& b, std::uint64_t start) {
  Font f{b, {}, {}, {}, {}, {}, {}, {}, {}, {}, 0, 0};
  // Every table lies in the file: a file cut off anywhere is refused, whichever tables the reader uses.
  const std::uint32_t count = b.U16(start + 4, b.Size(), "table directory");
  b.Need(start + 12, 16ull * count, b.Size(), "table directory");
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t record = start + 12 + 16ull * i;
    // Widened before adding, as two 32-bit values could wrap to a small sum and pass.
    if (std::uint64_t{b.U32(record + 8, b.Size(), "table directory")} +
            b.U32(record + 12, b.Size(), "table directory") >
        b.Size())
      throw Damage{fmt::format("table {} of {} lies outside the file", i + 1, count)};
  }
  f.cmap = FindTable(b, start, "cmap");
  f.loca = FindTable(b, start, "loca");
  f.head = FindTable(b, start, "head");
  f.glyf = FindTable(b, start, "glyf");
  f.hhea = FindTable(b, start, "hhea");
  f.hmtx = FindTable(b, start, "hmtx");
  f.kern = FindTable(b, start, "kern");
  f.gpos = FindTable(b, start, "GPOS");
  f.maxp = FindTable(b, start, "maxp");
  for (const auto& [table, tag] :
       {std::pair{f.cmap, "cmap"}, {f.head, "head"}, {f.hhea, "hhea"}, {f.hmtx, "hmtx"}, {f.maxp, "maxp"}})
    if (!table.Found()) throw Damage{fmt::format("it has no \"{}\" table", tag)};
  if (!f.glyf.Found() || !f.loca.Found()) throw Damage{"it has no TrueType outlines (glyf and loca)"};

  // Read first because the sizes of loca and hmtx and the range of part numbers all follow from
  // it.
  f.glyphs = b.U16(f.maxp.at + 4, f.maxp.end, "maxp");
  if (f.glyphs == 0) throw Damage{"it has no glyphs"};
  b.Need(f.head.at, 54, f.head.end, "head");
  f.locaFormat = b.U16(f.head.at + 50, f.head.end, "head");
  if (f.locaFormat > 1) throw Damage{"its glyph offsets are of an unknown form"};
  // One entry more than the glyphs, for the end of the last: 100 glyphs need 202 bytes in the
  // short form, 404 in the long.
  b.Need(f.loca.at, (f.glyphs + 1ull) * (f.locaFormat ? 4 : 2), f.loca.end, "loca");
  b.Need(f.hhea.at, 36, f.hhea.end, "hhea");
  // The reader divides by the line's height and scales every glyph by it.
  if (b.S16(f.hhea.at + 4, f.hhea.end, "hhea") - b.S16(f.hhea.at + 6, f.hhea.end, "hhea") < 16)
    throw Damage{"its line height is too small"};
  const std::uint32_t metrics = b.U16(f.hhea.at + 34, f.hhea.end, "hhea");
  // The upper limit also keeps the subtraction below from wrapping.
  if (metrics == 0 || metrics > f.glyphs) throw Damage{"its horizontal metrics do not match its glyphs"};
  // Glyphs past the full 4-byte metrics have only a 2-byte bearing: 60 metrics for 100 glyphs take
  // 240 + 80 bytes.
  b.Need(f.hmtx.at, 4ull * metrics + 2ull * (f.glyphs - metrics), f.hmtx.end, "hmtx");

  // The map the reader settles on is the last Unicode one; each is checked.
  const std::uint32_t maps = b.U16(f.cmap.at + 2, f.cmap.end, "cmap");
  b.Need(f.cmap.at + 4, 8ull * maps, f.cmap.end, "cmap");
  bool unicode = false;
  for (std::uint32_t i = 0; i < maps; ++i) {
    const std::uint64_t record = f.cmap.at + 4 + 8ull * i;
    const std::uint32_t platform = b.U16(record, f.cmap.end, "cmap");
    const std::uint32_t encoding = b.U16(record + 2, f.cmap.end, "cmap");
    // Platform 0 is Unicode; platform 3 is Windows, where encoding 1 covers the basic plane and 10
    // all of Unicode.
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
      CheckCharacterMap(f, f.cmap.at + b.U32(record + 4, f.cmap.end, "cmap"));
      unicode = true;
    }
  }
  if (!unicode) throw Damage{"it has no Unicode character map"};

  // One state for all starting glyphs, so those already passed as parts are not walked again.
  std::vector<std::uint8_t> state(f.glyphs, 0);
  for (std::uint32_t g = 0; g < f.glyphs; ++g) CheckGlyph(f, g, state, 0);

  // The kern table is looked at only when there is no GPOS.
  if (f.gpos.Found()) {
    CheckPositioning(f);
  } else if (f.kern.Found() && b.U16(f.kern.at + 2, f.kern.end, "kern") >= 1 &&
             b.U16(f.kern.at + 8, f.kern.end, "kern") == 1) {
    // Covers the first subtable: its pair count is at 10 and its 6-byte pairs start at 18.
    b.Need(f.kern.at + 18, 6ull * b.U16(f.kern.at + 10, f.kern.end, "kern"), f.kern.end, "kern");
  }
}

}  // namespace

// Only Damage becomes a reason; other exceptions, such as a failed allocation, reach the caller.
std::optional<std::string> CheckTrueType(const std::vector<std::uint8_t>& data, std::uint32_t fontStart) {
  try {
    CheckFont(Bytes(data), fontStart);
  } catch (const Damage& damage) {
    return damage.reason;
  }
  return std::nullopt;
}

}  // namespace Platform::Gl
