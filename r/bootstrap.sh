#!/usr/bin/env bash
# Brings the core's sources and the header-only libraries it uses into src/,
# with their licences, and writes src/Makevars to build them: afterwards
# "R CMD build r" makes a self-contained source package. Run from anywhere.
#   TARNEX_INCLUDE  where fast_float, fmt and nlohmann are (default /usr/include)
set -euo pipefail
package="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$package")"
include="${TARNEX_INCLUDE:-/usr/include}"
src="$package/src"

# The version is the project's: the package must not drift from it.
version="$(sed -n 's/^project(Tarnex VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' "$root/CMakeLists.txt")"
described="$(sed -n 's/^Version: //p' "$package/DESCRIPTION")"
if [ "$version" != "$described" ]; then
  echo "bootstrap.sh: DESCRIPTION has Version $described, the project $version" >&2
  exit 1
fi

# The core, folder by folder as the project keeps it (the table and its undo
# are the desktop's and the page's, not needed here).
parts=(calc models/candidate models/readers models/comparison models/report
       models/sessionformat models/view models/intake models/study)
rm -rf "$src/core" "$src/vendor"
find "$src" \( -name '*.o' -o -name '*.so' \) -delete # a build in place leaves them
for part in "${parts[@]}"; do
  mkdir -p "$src/core/$part"
  cp "$root/$part"/*.h "$root/$part"/*.cpp "$src/core/$part/"
done

# The header-only libraries, and their licences.
mkdir -p "$src/vendor/fmt" "$package/inst/licenses"
cp -r "$include/fast_float" "$include/nlohmann" "$src/vendor/"
cp "$include/fmt/core.h" "$include/fmt/format.h" "$include/fmt/format-inl.h" "$src/vendor/fmt/"
# R's checks refuse headers that silence the compiler's warnings: those lines go.
find "$src/vendor" -type f -exec sed -i -E '/^\s*#\s*pragma (GCC|clang) diagnostic ignored/d' {} +
for library in fast_float:libfast-float-dev fmt:libfmt-dev nlohmann_json:nlohmann-json3-dev; do
  name="${library%%:*}" debian="${library#*:}"
  cp "/usr/share/doc/$debian/copyright" "$package/inst/licenses/$name"
done

# src/Makevars: every source, by its folder.
objects=""
for file in "$src"/*.cpp "$src"/core/*/*.cpp "$src"/core/models/*/*.cpp; do
  [ -e "$file" ] || continue
  objects+=" ${file#"$src/"}"
done
objects="${objects//.cpp/.o}"
includes="-I. -Ivendor"
for part in "${parts[@]}"; do includes+=" -Icore/$part"; done
cat > "$src/Makevars" <<MAKEVARS
# Written by bootstrap.sh.
CXX_STD = CXX20
PKG_CPPFLAGS = $includes -DFMT_HEADER_ONLY
OBJECTS =$objects
MAKEVARS
echo "bootstrap.sh: the core $version is in $src"
