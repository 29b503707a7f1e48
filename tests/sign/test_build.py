"""The signed release build, from a copy of the tree by the command a release manager runs: every
program signed by the given certificate, setup.exe carrying the signed programs, the password
nowhere in the build; and a wrong password stopping the build with nothing in out/."""

import os
import unittest

import signing

PASSWORD_VARIABLE = "VARNO_TEST_SIGN_PASSWORD"
REASON = "Failed to parse PKCS#12 file"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def files_under(root):
    return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)


class SignedBuildTest(unittest.TestCase):
    """Also the fixture of the e2e test that installs the signed setup."""

    @classmethod
    def setUpClass(cls):
        cls.cert = signing.Certificate(signing.CERTIFICATE)
        signing.copy_tree(signing.SIGNED_TREE)
        # The password from a variable here; tests/sign/test_tool.py signs with both sources.
        cls.build = signing.build_signed(signing.SIGNED_TREE, ["--sign", cls.cert.p12, "--password-env",
                                                               PASSWORD_VARIABLE],
                                         env={PASSWORD_VARIABLE: cls.cert.password})
        cls.images = signing.signed_images()

    def test_builds(self):
        self.assertEqual(self.build.returncode, 0, self.build.stdout)
        self.assertIn("signed: out/signed/setup.exe", self.build.stdout)

    def test_every_program_signed_by_the_certificate(self):
        for name, image in self.images.items():
            with self.subTest(name):
                ok, said = signing.verify(image, self.cert)
                self.assertTrue(ok, said)

    def test_signed_images_pass_the_image_checks(self):
        # A signature is a data directory entry and an overlay, not a resource.
        for name, image in self.images.items():
            with self.subTest(name):
                self.assertEqual(signing.check_image(image, signing.signed_manifest()), (True, ""))

    def test_setup_carries_the_signed_programs(self):
        setup = read(self.images["setup.exe"])
        for name in (signing.LAUNCHER, signing.UNINSTALLER):
            with self.subTest(name):
                self.assertIn(read(self.images[name]), setup)

    def test_out_holds_the_signed_setup_alone(self):
        self.assertEqual(files_under(os.path.join(signing.SIGNED_TREE, "out")), [os.path.join("signed", "setup.exe")])

    def test_password_nowhere_in_the_build(self):
        self.assertNotIn(self.cert.password, self.build.stdout)
        secret = self.cert.password.encode()
        build_dir = os.path.join(signing.SIGNED_TREE, "build")
        for rel in files_under(build_dir):
            with self.subTest(rel):
                self.assertNotIn(secret, read(os.path.join(build_dir, rel)))


class WrongPasswordTest(unittest.TestCase):
    def test_stops_the_build_and_leaves_no_setup(self):
        work = os.path.join(signing.WORK, "wrong")
        cert = signing.Certificate(os.path.join(work, "certificate"))
        tree = os.path.join(work, "tree")
        signing.copy_tree(tree)
        # A signed setup.exe of an earlier build would no longer match the tree.
        stale = os.path.join(tree, "out", "signed", "setup.exe")
        os.makedirs(os.path.dirname(stale))
        with open(stale, "w") as f:
            f.write("an earlier build's setup.exe")
        wrong = cert.wrong_password_file()
        build = signing.build_signed(tree, ["--sign", cert.p12, "--password-file", wrong])
        self.assertNotEqual(build.returncode, 0, build.stdout)
        self.assertIn(REASON, build.stdout)
        self.assertIn("Wrong password?", build.stdout)
        self.assertEqual(files_under(os.path.join(tree, "out")), [], "no setup.exe of any kind in out/")
        # Nor an unsigned program that a later build could carry.
        bin_dir = os.path.join(tree, "build", "windows-signed", "bin")
        for name in (signing.LAUNCHER, signing.UNINSTALLER):
            self.assertFalse(os.path.exists(os.path.join(bin_dir, name)), name)
        with open(wrong) as f:
            self.assertNotIn(f.read().strip(), build.stdout)


if __name__ == "__main__":
    unittest.main()
