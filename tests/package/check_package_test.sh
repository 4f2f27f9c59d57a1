#!/usr/bin/env bash
# scripts/check_package.sh against archives broken one way each, made from the
# i686 build tree's own release archive: each must fail, naming its fault, and
# the archive as made must pass.
# Usage: check_package_test.sh CPACK I686_BUILD WORK_FOLDER SCHEDULER_VERSION COUNTDOWN_VERSION
set -uo pipefail
cpack=$1
build=$2
work=$3
scheduler_version=$4
countdown_version=$5
here=$(cd "$(dirname "$0")/../.." && pwd)
check=$here/scripts/check_package.sh
objcopy=i686-w64-mingw32-objcopy
rm -rf "$work"
mkdir -p "$work"
source "$here/tests/support/expect_outcome.sh"

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/made" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  exit 1
}
made=("$work"/made/*.zip)
mkdir -p "$work/good"
(cd "$work/good" && cmake -E tar xf "${made[0]}") || exit 1
release=$(basename "${made[0]}" .zip)

# broken NAME: a copy of the good archive's folder in $folder, to break and
# then pack into $archive with pack.
broken() {
  rm -rf "$work/$1"
  mkdir -p "$work/$1"
  cp -r "$work/good/$release" "$work/$1/"
  folder=$work/$1/$release
  archive=$work/$1.zip
}
pack() { (cd "$(dirname "$folder")" && cmake -E tar cf "$archive" --format=zip "$release"); }
# fails_check TEXT NAME [SYMBOLS]: the check must refuse $archive, naming TEXT.
fails_check() { expect FAIL "$1" "$2" -- "$check" "$archive" "$scheduler_version" "$countdown_version" "${@:3}"; }

# A small program to stand in for one of the two: 64-bit, or importing a DLL
# that Windows does not ship.
compile() {
  local compiler=$1 out=$2
  shift 2
  printf 'int __stdcall WinMain(void* a, void* b, char* c, int d) { return 0; }\n' >"$work/stand_in.c"
  "$compiler" -mwindows -o "$out" "$work/stand_in.c" "$@"
}

expect PASS "ok:" "the archive as made passes" -- "$check" "${made[0]}" "$scheduler_version" "$countdown_version" "$build/release"

broken unstripped
cp "$build/countdown/Sopora.exe" "$folder/Sopora.exe"
pack
fails_check "Sopora.exe carries debug sections: .debug_" "the build's unstripped program fails"

broken no_skin
rm -r "$folder/skin"
pack
fails_check "no skin folder beside the programs" "an archive without the skin fails"

broken no_skin_image
rm "$folder"/skin/*/image.png
pack
fails_check "the image its data.ini names, is missing" "a skin without its image fails"

broken no_program
rm "$folder/SoporaScheduler.exe"
pack
fails_check "SoporaScheduler.exe is missing" "an archive without the scheduler fails"

broken symbols_packed
cp "$build/release/Sopora.exe.debug" "$folder/"
pack
fails_check "Sopora.exe.debug is in the archive" "symbols in the archive fail"

broken wide
compile x86_64-w64-mingw32-gcc-posix "$folder/Sopora.exe" || compile x86_64-w64-mingw32-gcc "$folder/Sopora.exe"
pack
fails_check "Sopora.exe is not a 32-bit x86 Windows program (PE machine 0x8664)" "a 64-bit program fails"

broken console
"$objcopy" --subsystem console "$folder/SoporaScheduler.exe"
pack
fails_check "SoporaScheduler.exe is not a Windows GUI program" "a console program fails"

broken no_version
"$objcopy" --remove-section .rsrc "$folder/Sopora.exe"
pack
fails_check "Sopora.exe has no version resource" "a program without resources fails"

expect FAIL "Sopora.exe's version resource lacks FILEVERSION 9, 5, 0, 0" "another version fails" -- "$check" "${made[0]}" "$scheduler_version" 9.05

# A stand-in for Sopora.exe whose version resource is right but for its
# FileDescription line (empty: none). With "no-pragma" its script is read
# without the UTF-8 code page, as a build that forgot it garbles Japanese.
described() {
  local line=$1 pragma=${2:-} fields
  fields="${countdown_version%%.*}, $((10#${countdown_version#*.})), 0, 0"
  {
    [ "$pragma" = no-pragma ] || echo '#pragma code_page(65001)'
    cat <<EOF
1 VERSIONINFO
FILEVERSION $fields
PRODUCTVERSION $fields
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "041104b0"
    BEGIN
      $line
      VALUE "FileVersion", "$countdown_version"
      VALUE "OriginalFilename", "Sopora.exe"
      VALUE "ProductVersion", "$countdown_version"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x411, 1200
  END
END
EOF
  } >"$work/described.rc"
  i686-w64-mingw32-windres "$work/described.rc" -O coff -o "$work/described.o" &&
    compile i686-w64-mingw32-gcc-posix "$folder/Sopora.exe" "$work/described.o"
}

# The stand-in fails on what it lacks (a debug link), never on its version
# resource: the cases after it fail on their descriptions alone.
broken described_right
described 'VALUE "FileDescription", "そぽら"'
pack
fails_check "Sopora.exe has no debug link" "a stand-in described as the program fails on what it lacks"
if "$check" "$archive" "$scheduler_version" "$countdown_version" 2>&1 | grep -q "version resource"; then
  echo "NOT OK: the stand-in's version resource was refused" >&2
  failures=$((failures + 1))
fi

broken no_description
described ''
pack
fails_check "Sopora.exe's version resource has no FileDescription" "a program without a description fails"

broken empty_description
described 'VALUE "FileDescription", ""'
pack
fails_check "Sopora.exe's version resource describes it as \"\", not \"そぽら\"" "an empty description fails"

broken garbled_description
described 'VALUE "FileDescription", "そぽら"' no-pragma
pack
fails_check "Sopora.exe's version resource describes it as \"ã" "a description garbled by the code page fails"

broken other_description
described 'VALUE "FileDescription", "そぽらスケジューラー"'
pack
fails_check "Sopora.exe's version resource describes it as \"そぽらスケジューラー\", not \"そぽら\"" \
  "the other program's description fails"

broken swapped
mv "$folder/Sopora.exe" "$work/swapped/Sopora.exe"
mv "$folder/SoporaScheduler.exe" "$folder/Sopora.exe"
mv "$work/swapped/Sopora.exe" "$folder/SoporaScheduler.exe"
pack
fails_check "Sopora.exe's version resource lacks VALUE \"OriginalFilename\", \"Sopora.exe\"" "swapped programs fail"

broken no_link
"$objcopy" --remove-section .gnu_debuglink "$folder/Sopora.exe"
pack
fails_check "Sopora.exe has no debug link to Sopora.exe.debug" "a program without a debug link fails"

# Symbols of another build: the scheduler's under the countdown program's name.
mkdir -p "$work/other_symbols"
cp "$build/release/SoporaScheduler.exe.debug" "$work/other_symbols/Sopora.exe.debug"
cp "$build/release/SoporaScheduler.exe.debug" "$work/other_symbols/"
expect FAIL "Sopora.exe links to symbols of checksum" "symbols of another build fail" -- "$check" "${made[0]}" "$scheduler_version" "$countdown_version" "$work/other_symbols"

# Symbols without line information, which the link's checksum matches.
broken lineless
mkdir -p "$work/lineless_symbols"
"$objcopy" --strip-debug "$build/release/Sopora.exe.debug" "$work/lineless_symbols/Sopora.exe.debug"
cp "$build/release/SoporaScheduler.exe.debug" "$work/lineless_symbols/"
"$objcopy" --remove-section .gnu_debuglink --add-gnu-debuglink="$work/lineless_symbols/Sopora.exe.debug" \
  "$folder/Sopora.exe"
pack
fails_check "Sopora.exe, beside its symbols, gives addr2line no source line of wWinMain" \
  "symbols without source lines fail" "$work/lineless_symbols"

broken not_a_program
echo "not a program" >"$folder/Sopora.exe"
pack
fails_check "Sopora.exe is not a Windows program" "a file that is no program fails"

broken foreign_import
printf 'LIBRARY libfoo.dll\nEXPORTS\nfoo\n' >"$work/foo.def"
i686-w64-mingw32-dlltool -d "$work/foo.def" -l "$work/libfoo.a"
printf 'void foo(void);\nint __stdcall WinMain(void* a, void* b, char* c, int d) { foo(); return 0; }\n' >"$work/foreign.c"
i686-w64-mingw32-gcc-posix -mwindows -o "$folder/Sopora.exe" "$work/foreign.c" "$work/libfoo.a"
pack
fails_check "imports libfoo.dll, which Windows does not ship" "a program importing a foreign DLL fails"

broken loose
mv "$folder"/* "$work/loose/"
rmdir "$folder"
(cd "$work/loose" && cmake -E tar cf "$archive" --format=zip Sopora.exe SoporaScheduler.exe skin)
fails_check "in place of one folder" "programs outside a folder fail"

[ $failures -eq 0 ] || { echo "$failures case(s) went wrong" >&2; exit 1; }
