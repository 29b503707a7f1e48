"""What the signing tests share: a throwaway code-signing certificate made with
openssl, a copy of the tree built by ./build.sh --sign, and osslsigncode's
verdict on an image. The password goes to openssl and to the build through
files and the environment only, and is never printed."""

import hashlib
import os
import secrets
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
import oracle  # noqa: E402
WORK = os.environ.get("VARNO_SIGN_WORK", os.path.join(SOURCE, "build", "native", "sign"))
# From PATH, as the build finds it.
OSSLSIGNCODE = "osslsigncode"
SIGN_SH = os.path.join(SOURCE, "tools", "sign.sh")
CHECK_IMAGE = os.path.join(SOURCE, "tools", "check-image.sh")

# The tree that the signed build test makes, and the e2e test installs from.
SIGNED_TREE = os.path.join(WORK, "tree")
CERTIFICATE = os.path.join(WORK, "certificate")
LAUNCHER = oracle.LAUNCHER
UNINSTALLER = oracle.UNINSTALLER


def signed_manifest(tree=SIGNED_TREE):
    """The manifest that the signed build put into its programs."""
    return os.path.join(tree, "build", "windows-signed", "program.manifest")


def signed_build(tree):
    return os.path.join(tree, "build", "windows-signed")


def signed_images(tree=SIGNED_TREE):
    """The three images of a signed tree: the two carried programs and the installed setup."""
    bin_dir = os.path.join(signed_build(tree), "bin")
    return {LAUNCHER: os.path.join(bin_dir, LAUNCHER), UNINSTALLER: os.path.join(bin_dir, UNINSTALLER),
            "setup.exe": installed_setup(tree)}


def installed_setup(tree):
    return os.path.join(tree, "out", "signed", "setup.exe")


def built_setup(tree):
    """The signed setup.exe in the build tree, which the install copies."""
    return os.path.join(signed_build(tree), "signed", "setup.exe")


def write_private(path, data):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write(data)


def run(cmd, **kw):
    return subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, **kw)


class Certificate:
    """A self-signed code-signing certificate and its key in a PKCS#12 file under folder, the
    password in password_file (mode 600) and in password."""

    def __init__(self, folder, subject="/CN=Varno Tavik Test Signing"):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder, mode=0o700)
        self.folder = folder
        self.password = secrets.token_hex(16)
        self.password_file = os.path.join(folder, "password")
        write_private(self.password_file, self.password + "\n")
        self.pem = os.path.join(folder, "certificate.pem")
        self.p12 = os.path.join(folder, "certificate.p12")
        # The bare key lives in the private folder only until it is in the PKCS#12 file.
        key = os.path.join(folder, "key.pem")
        for cmd in (["openssl", "req", "-x509", "-newkey", "rsa:2048", "-noenc", "-keyout", key,
                     "-out", self.pem, "-days", "2", "-subj", subject,
                     "-addext", "keyUsage=critical,digitalSignature", "-addext", "extendedKeyUsage=codeSigning"],
                    ["openssl", "pkcs12", "-export", "-inkey", key, "-in", self.pem, "-out", self.p12,
                     "-passout", "file:" + self.password_file]):
            p = run(cmd)
            if p.returncode != 0:
                raise RuntimeError("%s failed: %s" % (cmd[1], p.stdout))
        os.remove(key)
        self.leaf_hash = leaf_hash(self.pem)

    @classmethod
    def existing(cls, folder):
        """The certificate made earlier in folder, for verifying only (no password)."""
        cert = cls.__new__(cls)
        cert.folder = folder
        cert.pem = os.path.join(folder, "certificate.pem")
        cert.p12 = os.path.join(folder, "certificate.p12")
        cert.leaf_hash = leaf_hash(cert.pem)
        return cert

    def wrong_password_file(self):
        path = os.path.join(self.folder, "wrong-password")
        write_private(path, "not-" + self.password[4:] + "\n")
        return path


def leaf_hash(pem):
    der = subprocess.run(["openssl", "x509", "-in", pem, "-outform", "DER"], check=True,
                         stdout=subprocess.PIPE).stdout
    return hashlib.sha256(der).hexdigest()


def verify(image, certificate):
    """osslsigncode's verdict on image, trusting certificate alone and requiring it as the signer:
    (passed, what osslsigncode said)."""
    p = run([OSSLSIGNCODE, "verify", "-CAfile", certificate.pem,
             "-require-leaf-hash", "sha256:" + certificate.leaf_hash, "-in", image])
    return p.returncode == 0, p.stdout


def check_image(image, manifest):
    """tools/check-image.sh on image, with the manifest its build made: (passed, what it said)."""
    p = run([CHECK_IMAGE, image, manifest])
    return p.returncode == 0, p.stdout


def copy_tree(dest):
    """The tracked and unignored files of the source tree, copied to dest (no build/, no out/)."""
    shutil.rmtree(dest, ignore_errors=True)
    os.makedirs(dest)
    files = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=SOURCE,
                           check=True, stdout=subprocess.PIPE).stdout.split(b"\0")
    for rel in filter(None, (f.decode() for f in files)):
        src = os.path.join(SOURCE, rel)
        if os.path.isfile(src):
            os.makedirs(os.path.dirname(os.path.join(dest, rel)), exist_ok=True)
            shutil.copy2(src, os.path.join(dest, rel))


def build_signed(tree, args, env=None):
    """./build.sh with args, run in the copied tree: the command a release manager runs."""
    return in_tree(tree, [os.path.join(tree, "build.sh")] + args, env)


def in_tree(tree, cmd, env=None):
    """cmd run in the copied tree, with env added to the environment."""
    merged = dict(os.environ)
    merged.update(env or {})
    return run(cmd, cwd=tree, env=merged, timeout=900)
