#!/usr/bin/env bash
# The installer under Wine, in a fresh prefix of its own: a silent install; the installed
# zentavir-cli.exe balances with nothing else running (the service inside it); the Start menu
# entry and the uninstall key with their values; a silent uninstall leaves nothing of ours.
#
# Usage: installer_test.sh INSTALLER WINE_RUN WORK_DIR VERSION
set -euo pipefail
installer=$1 wine_run=$2 work=$3 version=$4

export ZENTAVIR_WINEPREFIX=$work/wine-prefix
export LC_ALL=C.UTF-8
unset ZENTAVIR_BALANCE_HOST ZENTAVIR_HOME_HOST http_proxy HTTP_PROXY
rm -rf "$work"
mkdir -p "$work"
trap '"$wine_run" --wait' EXIT

fail() { echo "installer_test: $*" >&2; exit 1; }
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zentavir'
folder=$ZENTAVIR_WINEPREFIX/drive_c/Program\ Files/Zentavir
shortcut=$ZENTAVIR_WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Зентавир.lnk

"$wine_run" --prefix
"$wine_run" "$installer" /S || fail "the silent install failed ($?)"
# The installer's own processes are done when Wine's server is.
"$wine_run" --wait

for file in zentavir.exe zentavir-cli.exe licence.txt readme.txt uninstall.exe; do
    [ -f "$folder/$file" ] || fail "not installed: $file"
done
[ -f "$shortcut" ] || fail "no Start menu entry «Зентавир»"

# The programs need no DLL but Windows' own: everything else is linked in.
for program in zentavir.exe zentavir-cli.exe; do
    x86_64-w64-mingw32-objdump -p "$folder/$program" | sed -n 's/.*DLL Name: //p' |
        while read -r dll; do
            case ${dll,,} in
                kernel32.dll | user32.dll | gdi32.dll | comctl32.dll | shell32.dll | \
                    ws2_32.dll | msvcrt.dll | advapi32.dll | bcrypt.dll | iphlpapi.dll) ;;
                *) fail "$program needs $dll, which Windows does not ship" ;;
            esac
        done
done

# The installed program, by itself: the service starts inside it.
answer=$("$wine_run" "$folder/zentavir-cli.exe" KNO3+S+C=K2S+N2+CO2 | tr -d '\r')
[ "$answer" = "2KNO3+S+3C=K2S+N2+3CO2" ] || fail "zentavir-cli.exe answered «$answer»"

# Exported as a .reg file (UTF-16): a console's code page would lose the Cyrillic name.
"$wine_run" reg.exe export "$key" 'C:\uninstall-key.reg' /y /reg:64 >/dev/null
values=$(iconv -f UTF-16 -t UTF-8 "$ZENTAVIR_WINEPREFIX/drive_c/uninstall-key.reg" | tr -d '\r')
rm -f "$ZENTAVIR_WINEPREFIX/drive_c/uninstall-key.reg"
echo "$values"
expect() { grep -Eq "^$1\$" <<<"$values" || fail "the uninstall key lacks $1"; }
expect '"DisplayName"="Зентавир"'
expect "\"DisplayVersion\"=\"$version\""
expect '"Publisher"=".+"'
expect '"DisplayIcon"="C:\\\\Program Files\\\\Zentavir\\\\zentavir.exe,0"'
expect '"UninstallString"="\\"C:\\\\Program Files\\\\Zentavir\\\\uninstall.exe\\""'
expect '"QuietUninstallString"="\\"C:\\\\Program Files\\\\Zentavir\\\\uninstall.exe\\" /S"'
expect '"EstimatedSize"=dword:0*[1-9a-f][0-9a-f]*'
expect '"NoModify"=dword:00000001'
expect '"NoRepair"=dword:00000001'

# The uninstaller copies itself away and runs from there: done when Wine's server is.
"$wine_run" "$folder/uninstall.exe" /S || fail "the silent uninstall failed ($?)"
"$wine_run" --wait
[ ! -e "$folder" ] || fail "left behind: $(ls -A "$folder")"
[ ! -e "$shortcut" ] || fail "the Start menu entry is left"
if "$wine_run" reg.exe query "$key" /reg:64 >/dev/null 2>&1; then fail "the uninstall key is left"; fi
echo "installer_test: installed, used, uninstalled: nothing of ours left"
