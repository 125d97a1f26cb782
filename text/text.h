#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zentavir {

/// Text as the tool's boxes hold it: bytes of the Windows-1251 code page. Positions are 1-based.
using Text = std::string;

/// 1-based position of the first occurrence of `x` in `t`, byte for byte; 0 when `x` does not
/// occur or when either is empty.
std::size_t PositionOf(std::string_view x, std::string_view t);

/// The `length` bytes of `t` from 1-based `start`: a start below 1 counts as 1, a start past the
/// end or a length of 0 or less gives an empty piece, and a piece stops at the end of `t`.
Text Piece(std::string_view t, long long start, long long length);

}  // namespace zentavir
