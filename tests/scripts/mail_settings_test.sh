#!/usr/bin/env bash
# scripts/mail.sh points the [mail] section of the demo's settings file at the demo's mail server:
# host, port, CA file and sender set, a password kept or made, every other line kept; a settings
# file that scripts/db did not write is left as it is.
set -euo pipefail
root="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $case: $*" >&2; exit 1; }

ini="$dir/orvan.ini"
ORVAN_MAIL_PORT=4999
# What scripts/db gives the sourced file.
random_text() { printf 'generatedpasswrd'; }
ini_value() { awk -F= -v s="[$1]" -v k="$2" '$0==s{f=1;next} /^\[/{f=0} f && $1==k {sub(/^[^=]*=/,""); print; exit}' "$ini"; }
source "$root/scripts/mail.sh"

demo='; Settings of the demo installation, written by scripts/db.'
# check <settings before> <expected [mail] lines, sorted> <expected other lines>
check() {
  printf '%s\n' "$1" >"$ini"
  mail_settings
  local got_mail got_rest
  got_mail="$(awk '/^\[/{m=($0=="[mail]")} m && /=/' "$ini" | sort | tr '\n' ' ')"
  got_rest="$(awk '/^\[/{m=($0=="[mail]")} !m && /=/' "$ini" | tr '\n' ' ')"
  [ "$got_mail" = "$2" ] || fail "[mail] is '$got_mail', expected '$2'"
  [ "$got_rest" = "$3" ] || fail "the rest is '$got_rest', expected '$3'"
  [ "$(stat -c %a "$ini")" = 600 ] || fail "mode $(stat -c %a "$ini")"
  [ ! -e "$ini.new" ] || fail "a temporary file was left"
}
ours="ca_file=$dir/mail/ca.pem host=127.0.0.1"

case="as written at the first start"
check "$demo
[servers]
port=3377

[mail]
host=127.0.0.1
port=465
sender=avisos@orvan.test
sender_name=Sistema ORVAN
password=kept
ca_file=

[stock]
movement_code=X1" \
  "$ours password=kept port=4999 sender=avisos@orvan.test sender_name=Sistema ORVAN " \
  "port=3377 movement_code=X1 "

case="no mail section"
check "$demo
[servers]
port=3377" \
  "$ours password=generatedpasswrd port=4999 sender=avisos@orvan.test " "port=3377 "

case="a sender of its own, nothing else"
check "$demo
[mail]
sender=otro@orvan.test
transfer_supervisor=jefe@orvan.test" \
  "$ours password=generatedpasswrd port=4999 sender=otro@orvan.test transfer_supervisor=jefe@orvan.test " ""

case="somebody else's settings"
chmod 644 "$ini"
printf '; mine\n[mail]\nhost=smtp.example.com\nport=465\n' >"$ini"
before="$(md5sum <"$ini")"
mail_settings
[ "$(md5sum <"$ini")" = "$before" ] || fail "changed"
echo "mail settings: ok"
