"""tools/sign.sh on its own: what it signs verifies as signed by the given certificate and is the
image plus a signature; whatever fails leaves no output, no image signed in place, no file it
was told to discard and no temporary file, and says why."""

import os
import shutil
import stat
import subprocess
import unittest

import signing

WIN_BIN = os.environ.get("VARNO_WINDOWS_BIN", os.path.join(signing.SOURCE, "build", "windows", "bin"))
LAUNCHER = os.path.join(WIN_BIN, signing.LAUNCHER)
PASSWORD_VARIABLE = "VARNO_TEST_SIGN_PASSWORD"


def read(path):
    with open(path, "rb") as f:
        return f.read()


class SignToolTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        work = os.path.join(signing.WORK, "tool")
        cls.cert = signing.Certificate(os.path.join(work, "certificate"))
        cls.other = signing.Certificate(os.path.join(work, "other"), subject="/CN=Someone Else")
        cls.work = work

    def folder(self, name):
        path = os.path.join(self.work, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def sign(self, args, image, out, env=None):
        merged = dict(os.environ)
        merged.pop(PASSWORD_VARIABLE, None)
        merged.update(env or {})
        return subprocess.run([signing.SIGN_SH] + args + [image, out], env=merged, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def password_ways(self, cert):
        return (("file", ["--password-file", cert.password_file], {}),
                ("variable", ["--password-env", PASSWORD_VARIABLE], {PASSWORD_VARIABLE: cert.password}))

    def test_signs(self):
        for label, password, env in self.password_ways(self.cert):
            for in_place in (True, False):
                with self.subTest(label, in_place=in_place):
                    folder = self.folder("signs-%s-%s" % (label, in_place))
                    image = os.path.join(folder, "program.exe")
                    shutil.copyfile(LAUNCHER, image)
                    os.chmod(image, 0o755)
                    out = image if in_place else os.path.join(folder, "signed.exe")
                    p = self.sign(["--pkcs12", self.cert.p12] + password, image, out, env)
                    self.assertEqual(p.returncode, 0, p.stdout)
                    self.assertNotIn(self.cert.password, p.stdout)
                    ok, said = signing.verify(out, self.cert)
                    self.assertTrue(ok, said)
                    self.assertEqual(signing.check_image(out, os.path.join(WIN_BIN, os.pardir, "program.manifest")), (True, ""))
                    self.assertEqual(stat.S_IMODE(os.stat(out).st_mode), 0o755)
                    self.assertEqual(sorted(os.listdir(folder)), sorted({"program.exe", os.path.basename(out)}))
                    if not in_place:
                        self.assertEqual(read(image), read(LAUNCHER), "the input is left as it was")
                    # The signature is all that was added.
                    bare = os.path.join(folder, "bare.exe")
                    subprocess.run([signing.OSSLSIGNCODE, "remove-signature", "-in", out, "-out", bare], check=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    self.assertEqual(read(bare), read(LAUNCHER))
                    self.assertGreater(os.path.getsize(out), os.path.getsize(LAUNCHER))

    def test_verify_tells_apart(self):
        # The verdict the build and e2e tests rely on can fail: a changed byte, another signer, no
        # signature at all.
        folder = self.folder("verify")
        mine = os.path.join(folder, "mine.exe")
        theirs = os.path.join(folder, "theirs.exe")
        for cert, out in ((self.cert, mine), (self.other, theirs)):
            p = self.sign(["--pkcs12", cert.p12, "--password-file", cert.password_file], LAUNCHER, out)
            self.assertEqual(p.returncode, 0, p.stdout)
        self.assertTrue(signing.verify(mine, self.cert)[0])
        self.assertTrue(signing.verify(theirs, self.other)[0])
        changed = os.path.join(folder, "changed.exe")
        data = bytearray(read(mine))
        data[1000] ^= 0x01
        with open(changed, "wb") as f:
            f.write(data)
        for label, image in (("changed", changed), ("other signer", theirs), ("unsigned", LAUNCHER)):
            with self.subTest(label):
                self.assertFalse(signing.verify(image, self.cert)[0])

    def test_failures_leave_nothing(self):
        folder = self.folder("failures")
        junk = os.path.join(folder, "junk.p12")
        with open(junk, "w") as f:
            f.write("not a PKCS#12 file\n")
        wrong = self.cert.wrong_password_file()
        failing = os.path.join(folder, "failing-signer")
        with open(failing, "w") as f:
            f.write("#!/bin/sh\necho 'the signing service refused' >&2\nexit 3\n")
        silent = os.path.join(folder, "silent-signer")
        with open(silent, "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        # One that writes half an image and fails, as when a timestamp server is out of reach.
        half = os.path.join(folder, "half-signer")
        with open(half, "w") as f:
            f.write('#!/bin/sh\nwhile [ "$1" != -out ]; do shift; done\nhead -c 100 /dev/zero >"$2"\n'
                    'echo "Failed to get timestamp" >&2\nexit 1\n')
        for script in (failing, silent, half):
            os.chmod(script, 0o755)
        p12, pwfile = ["--pkcs12", self.cert.p12], ["--password-file", self.cert.password_file]
        table = [
            ("wrong password in a file", p12 + ["--password-file", wrong], {}, "Failed to parse PKCS#12 file"),
            ("wrong password in the variable", p12 + ["--password-env", PASSWORD_VARIABLE],
             {PASSWORD_VARIABLE: "wrong"}, "Failed to parse PKCS#12 file"),
            ("password variable unset", p12 + ["--password-env", PASSWORD_VARIABLE], {},
             "the password variable %s is not set" % PASSWORD_VARIABLE),
            ("password file missing", p12 + ["--password-file", os.path.join(folder, "none")], {},
             "cannot read the password file"),
            ("no password given", p12, {}, "no password file or variable given"),
            ("not a PKCS#12 file", ["--pkcs12", junk] + pwfile, {}, "Failed to extract PKCS#12 data"),
            ("certificate missing", ["--pkcs12", os.path.join(folder, "none.p12")] + pwfile, {},
             "Failed to read PKCS#12 file"),
            ("failing signer", ["--tool", failing] + p12 + pwfile, {}, "the signing service refused"),
            ("signer writes nothing", ["--tool", silent] + p12 + pwfile, {}, "osslsigncode wrote no image"),
            ("signer fails half-way", ["--tool", half] + p12 + pwfile, {}, "Failed to get timestamp"),
        ]
        for label, args, env, reason in table:
            for in_place in (True, False):
                with self.subTest(label, in_place=in_place):
                    work = self.folder("fail")
                    image = os.path.join(work, "program.exe")
                    shutil.copyfile(LAUNCHER, image)
                    out = image if in_place else os.path.join(work, "setup.exe")
                    stale = os.path.join(work, "earlier-setup.exe")
                    with open(stale, "w") as f:
                        f.write("a setup.exe of an earlier build")
                    if not in_place:
                        with open(out, "w") as f:
                            f.write("an earlier signed output")
                    p = self.sign(args + ["--discard", stale], image, out, env)
                    self.assertEqual(p.returncode, 1, p.stdout)
                    self.assertIn(reason, p.stdout)
                    self.assertNotIn(self.cert.password, p.stdout)
                    left = sorted(os.listdir(work))
                    self.assertEqual(left, [] if in_place else ["program.exe"])
                    if not in_place:
                        self.assertEqual(read(image), read(LAUNCHER))


if __name__ == "__main__":
    unittest.main()
