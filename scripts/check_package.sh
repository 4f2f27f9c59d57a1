#!/usr/bin/env bash
# Checks a release archive as a Windows user gets it: one folder holding
# SoporaScheduler.exe, Sopora.exe and the sample skin beside them, and nothing
# else; each program a 32-bit GUI program without debug sections, with a
# version resource of its own version and description, a debug link to its
# symbols, and imports of DLLs that every Windows ships. With SYMBOLS_FOLDER the debug link
# must name a file there of the same checksum (the build's release folder),
# through which addr2line finds the program's source lines.
# OBJDUMP, WINDRES, NM and ADDR2LINE are the i686 mingw-w64 tools unless set.
# Usage: check_package.sh ARCHIVE SCHEDULER_VERSION COUNTDOWN_VERSION [SYMBOLS_FOLDER]
set -uo pipefail
archive=${1:?usage: check_package.sh ARCHIVE SCHEDULER_VERSION COUNTDOWN_VERSION [SYMBOLS_FOLDER]}
scheduler_version=${2:?scheduler version, like 1.00}
countdown_version=${3:?countdown program version, like 3.00}
symbols=${4:-}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
windres=${WINDRES:-i686-w64-mingw32-windres}
nm=${NM:-i686-w64-mingw32-nm}
addr2line=${ADDR2LINE:-i686-w64-mingw32-addr2line}
here=$(cd "$(dirname "$0")" && pwd)

problems=0
problem() {
  echo "NOT OK: $*" >&2
  problems=$((problems + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ ! -f "$archive" ]; then
  echo "NOT OK: no archive $archive" >&2
  exit 1
fi
archive_path=$(realpath "$archive")
if ! (cd "$work" && cmake -E tar xf "$archive_path") >"$work/.unpack.log" 2>&1; then
  echo "NOT OK: $archive does not unpack:" >&2
  cat "$work/.unpack.log" >&2
  exit 1
fi
rm -f "$work/.unpack.log"

# One folder, as the user unpacks it, and in it only what the programs use.
shopt -s nullglob dotglob
top=("$work"/*)
if [ ${#top[@]} -ne 1 ] || [ ! -d "${top[0]}" ]; then
  echo "NOT OK: $archive holds $(printf '%s ' "${top[@]##*/}")in place of one folder" >&2
  exit 1
fi
folder=${top[0]}
expected=(Sopora.exe SoporaScheduler.exe skin)
for entry in "$folder"/*; do
  case " ${expected[*]} " in
    *" ${entry##*/} "*) ;;
    *) problem "${entry##*/} is in the archive; it holds only ${expected[*]}" ;;
  esac
done

# The symbols file a program's debug link names, and its checksum: "NAME CRC".
debug_link() {
  "$objdump" -s -j .gnu_debuglink "$1" 2>/dev/null | python3 -c '
import sys
data = b""
for line in sys.stdin:
    if line.startswith(" ") and line.strip():
        # " ADDRESS 8HEX 8HEX 8HEX 8HEX  ascii": 35 columns of hex after the address.
        rest = line.strip().split(" ", 1)[1]
        data += bytes.fromhex(rest[:35].replace(" ", ""))
if data:
    name = data.split(b"\0", 1)[0].decode("latin-1")
    print(name, "%08x" % int.from_bytes(data[-4:], "little"))
'
}

# The FileDescription of a version resource as windres writes it back (L"..."
# with \x and octal escapes, "" for a quote), decoded to UTF-8; fails when the
# resource has none.
file_description() {
  python3 -c '
import re, sys
found = re.search(r"VALUE \"FileDescription\", (L?)\"((?:[^\"\\]|\\.|\"\")*)\"", sys.stdin.read())
if not found:
    sys.exit(1)
wide, body = found.group(1), found.group(2)
simple = {"n": "\n", "r": "\r", "t": "\t", "a": "\a", "b": "\b", "f": "\f", "v": "\v", "\\": "\\", "\"": "\""}
escape = re.compile(r"\\(x[0-9a-fA-F]{1,%d}|[0-7]{1,3}|.)|\"\"" % (4 if wide else 2))
def unescape(match):
    code = match.group(1)
    if code is None:
        return "\""
    if code[0] == "x":
        return chr(int(code[1:], 16))
    if code[0] in "01234567":
        return chr(int(code, 8))
    return simple.get(code, code)
# A character beyond the first plane comes as two escaped UTF-16 halves.
text = escape.sub(unescape, body).encode("utf-16-le", "surrogatepass").decode("utf-16-le", "replace")
sys.stdout.buffer.write(text.encode("utf-8"))
'
}

check_program() {
  local name=$1 version=$2 description=$3 exe="$folder/$1"
  if [ ! -f "$exe" ]; then
    problem "$name is missing"
    return
  fi
  # The PE header's machine, read by hand: the i686 objdump knows no other.
  local pe signature machine headers
  pe=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
  signature=$(od -An -c -j"${pe:-0}" -N4 "$exe" | tr -d ' ')
  if [ "$(head -c2 "$exe")" != MZ ] || [ "$signature" != 'PE\0\0' ]; then
    problem "$name is not a Windows program"
    return
  fi
  machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$exe" | tr -d ' ')
  headers=$("$objdump" -p "$exe" 2>/dev/null)
  if [ "$machine" != 014c ] || ! grep -q '(PE32)$' <<<"$headers"; then
    problem "$name is not a 32-bit x86 Windows program (PE machine 0x$machine)"
    return
  fi
  local subsystem
  subsystem=$(sed -n 's/^Subsystem[[:space:]]*//p' <<<"$headers")
  [[ $subsystem == "00000002"* ]] || problem "$name is not a Windows GUI program (subsystem ${subsystem:-unknown})"

  local sections
  sections=$("$objdump" -h "$exe" | awk '$2 ~ /^\.debug/ { printf "%s ", $2 }')
  [ -z "$sections" ] || problem "$name carries debug sections: $sections"

  local link link_name link_crc
  link=$(debug_link "$exe")
  link_name=${link% *}
  link_crc=${link#* }
  if [ "$link_name" != "$name.debug" ]; then
    problem "$name has no debug link to $name.debug (${link_name:-none})"
  elif [ -n "$symbols" ]; then
    if [ ! -f "$symbols/$link_name" ]; then
      problem "$name links to $symbols/$link_name, which does not exist"
    else
      local crc
      crc=$(python3 -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$symbols/$link_name")
      if [ "$crc" != "$link_crc" ]; then
        problem "$name links to symbols of checksum $link_crc; $symbols/$link_name has $crc"
      else
        # As a crash report is read: the program beside its symbols, and
        # addr2line, following the link, names wWinMain's source line.
        local beside entry line
        beside=$(mktemp -d "$work/.symbols.XXXXXX")
        cp "$exe" "$beside/" && ln -s "$(realpath "$symbols/$link_name")" "$beside/$link_name"
        entry=$("$nm" "$symbols/$link_name" | awk '$3 == "_wWinMain@16" { print $1 }')
        line=$("$addr2line" -e "$beside/$name" "0x${entry:-0}")
        [[ $line == *.cpp:[0-9]* ]] ||
          problem "$name, beside its symbols, gives addr2line no source line of wWinMain (${line:-nothing})"
      fi
    fi
  fi

  # The version resource as windres reads it back from the program.
  local rc fields
  rc=$("$windres" -J coff -O rc -i "$exe" 2>/dev/null | sed -n '/ VERSIONINFO$/,/^END$/p')
  fields="${version%%.*}, $((10#${version#*.})), 0, 0"
  if [ -z "$rc" ]; then
    problem "$name has no version resource"
  else
    local want
    for want in "FILEVERSION $fields" "PRODUCTVERSION $fields" "VALUE \"FileVersion\", \"$version\"" \
                "VALUE \"ProductVersion\", \"$version\"" "VALUE \"OriginalFilename\", \"$name\""; do
      grep -qxF -- "$want" <<<"$(sed 's/^[[:space:]]*//' <<<"$rc")" ||
        problem "$name's version resource lacks $want"
    done
    local described
    if ! described=$(file_description <<<"$rc"); then
      problem "$name's version resource has no FileDescription"
    elif [ "$described" != "$description" ]; then
      problem "$name's version resource describes it as \"$described\", not \"$description\""
    fi
  fi

  "$here/check_imports.sh" "$objdump" "$exe" || problem "$name imports a DLL that Windows does not ship"
}

check_program SoporaScheduler.exe "$scheduler_version" "そぽらスケジューラー"
check_program Sopora.exe "$countdown_version" "そぽら"

# Each skin as the programs look for it: skin\<name>\data.ini beside them,
# its [skin] Image in the same folder.
skins=("$folder"/skin/*/)
[ ${#skins[@]} -gt 0 ] || problem "no skin folder beside the programs (skin/<name>/data.ini)"
for skin in "${skins[@]}"; do
  skin=${skin%/}
  if [ ! -f "$skin/data.ini" ]; then
    problem "skin/${skin##*/} has no data.ini"
    continue
  fi
  image=$(tr -d '\r' <"$skin/data.ini" | sed -n '/^\[skin\]/,/^\[/s/^Image=//p' | head -n1)
  if [ -z "$image" ]; then
    problem "skin/${skin##*/}/data.ini names no [skin] Image"
  elif [ ! -f "$skin/$image" ]; then
    problem "skin/${skin##*/}/$image, the image its data.ini names, is missing"
  fi
done

if [ $problems -ne 0 ]; then
  echo "$archive: $problems problem(s)" >&2
  exit 1
fi
echo "ok: $archive holds ${expected[*]}: SoporaScheduler $scheduler_version and Sopora $countdown_version, 32-bit GUI, stripped, linked to their symbols, with version resources that describe them"
