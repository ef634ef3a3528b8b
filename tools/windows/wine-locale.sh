# Sourced by the scripts that run the Windows build under Wine, after LANG and root (the Windows
# build root) are set. Wine takes its code page from the Linux locale, which must exist for that:
# a locale the system lacks is compiled once into the build root (from the locales package) and
# found through LOCPATH.
case $LANG in
  C | C.* | POSIX) ;;
  *)
    if ! locale -a 2>/dev/null | grep -qix "${LANG/UTF-8/utf8}"; then
      if [ ! -d "$root/locale/$LANG" ]; then
        mkdir -p "$root/locale"
        localedef -i "${LANG%%.*}" -f "${LANG#*.}" "$root/locale/$LANG"
      fi
      export LOCPATH=$root/locale
    fi
    ;;
esac
