#!/usr/bin/env bash
# Signs a Windows image with Authenticode (SHA-256) through osslsigncode.
#   sign.sh --pkcs12 FILE (--password-file FILE | --password-env NAME)
#           [--timestamp URL] [--tool OSSLSIGNCODE] [--description TEXT]
#           [--discard FILE]... IN OUT
# OUT may be IN itself. OUT appears only once it is completely signed (a
# rename of a finished temporary file); when signing fails, OUT, an IN signed
# in place and every --discard file are removed, so that nothing unsigned or
# stale is left to pass for a release and the next build starts over. The
# password reaches osslsigncode through -readpass: the given file, or a pipe
# fed from the variable, never a command line.
set -euo pipefail
tool=osslsigncode pkcs12= passfile= passenv= timestamp= description=
discard=()
while [ $# -gt 2 ]; do
  case $1 in
    --tool) tool=$2 ;;
    --pkcs12) pkcs12=$2 ;;
    --password-file) passfile=$2 ;;
    --password-env) passenv=$2 ;;
    --timestamp) timestamp=$2 ;;
    --description) description=$2 ;;
    --discard) discard+=("$2") ;;
    *) echo "sign.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
[ $# -eq 2 ] || { echo "sign.sh: IN and OUT expected" >&2; exit 2; }
in=$1 out=$2

fail() {
  echo "signing $in failed: $*" >&2
  rm -f -- "$out" "${discard[@]}"
  exit 1
}

[ -n "$pkcs12" ] || fail "no certificate given"
if [ -n "$passfile" ] && [ -n "$passenv" ]; then
  fail "give the password file or the variable, not both"
elif [ -n "$passfile" ]; then
  [ -r "$passfile" ] || fail "cannot read the password file $passfile"
elif [ -n "$passenv" ]; then
  [[ $passenv =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || fail "not a variable name: $passenv"
  [ -n "${!passenv+set}" ] || fail "the password variable $passenv is not set"
  password=${!passenv}
  # osslsigncode has no use for it in its environment.
  unset "$passenv"
else
  fail "no password file or variable given"
fi

args=(sign -pkcs12 "$pkcs12" -h sha256)
[ -n "$description" ] && args+=(-n "$description")
[ -n "$timestamp" ] && args+=(-ts "$timestamp")

# Beside OUT, so that the final rename stays on one file system.
tmp=$(mktemp -d "$(dirname -- "$out")/.sign.XXXXXX")
trap 'rm -rf -- "$tmp"' EXIT
signed="$tmp/signed.exe"
# osslsigncode 2.5 writes its reasons to standard output, later ones to
# standard error: both are kept and shown only on failure.
if [ -n "$passfile" ]; then
  log=$("$tool" "${args[@]}" -readpass "$passfile" -in "$in" -out "$signed" 2>&1) || fail "$log"
else
  log=$("$tool" "${args[@]}" -readpass /dev/fd/3 -in "$in" -out "$signed" 2>&1 3< <(printf '%s' "$password")) ||
    fail "$log"
fi
[ -s "$signed" ] || fail "osslsigncode wrote no image: $log"
chmod --reference="$in" -- "$signed"
mv -f -- "$signed" "$out"
