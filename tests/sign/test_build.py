"""The signed release build, from a copy of the tree by the command a release manager runs: every
program signed by the given certificate, setup.exe carrying the signed programs, installed into
out/signed by the install alone, the password nowhere in the build; and a wrong password stopping
the build with nothing in out/."""

import os
import shutil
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
        password = {PASSWORD_VARIABLE: cls.cert.password}
        tree = signing.SIGNED_TREE
        cls.build = signing.build_signed(tree, ["--sign", cls.cert.p12, "--password-env", PASSWORD_VARIABLE],
                                         env=password)
        cls.installed_by_build_sh = os.path.isfile(signing.installed_setup(tree))
        # The CMake route again, with the signed setup to make anew: the build writes its build
        # tree alone, and the install then writes out/signed.
        shutil.rmtree(os.path.join(tree, "out"), ignore_errors=True)
        if os.path.exists(signing.built_setup(tree)):
            os.remove(signing.built_setup(tree))
        cls.rebuild = signing.in_tree(tree, ["cmake", "--build", "--preset", "windows-signed"], env=password)
        cls.out_after_rebuild = files_under(os.path.join(tree, "out"))
        cls.install = signing.in_tree(tree, ["cmake", "--install", signing.signed_build(tree)])
        cls.images = signing.signed_images()

    def test_builds(self):
        self.assertEqual(self.build.returncode, 0, self.build.stdout)
        self.assertIn("signed: out/signed/setup.exe", self.build.stdout)
        self.assertTrue(self.installed_by_build_sh, "./build.sh --sign installs out/signed/setup.exe")

    def test_the_install_writes_out_and_the_build_does_not(self):
        self.assertEqual(self.rebuild.returncode, 0, self.rebuild.stdout)
        self.assertTrue(os.path.isfile(signing.built_setup(signing.SIGNED_TREE)), self.rebuild.stdout)
        self.assertEqual(self.out_after_rebuild, [], "the build writes nothing into out/")
        self.assertEqual(self.install.returncode, 0, self.install.stdout)
        self.assertEqual(read(self.images["setup.exe"]), read(signing.built_setup(signing.SIGNED_TREE)))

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
        for run in (self.build, self.rebuild, self.install):
            self.assertNotIn(self.cert.password, run.stdout)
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
        bin_dir = os.path.join(signing.signed_build(tree), "bin")
        for name in (signing.LAUNCHER, signing.UNINSTALLER):
            self.assertFalse(os.path.exists(os.path.join(bin_dir, name)), name)
        with open(wrong) as f:
            self.assertNotIn(f.read().strip(), build.stdout)
        # Installed from CMake all the same, the failed build leaves no setup.exe either, not even
        # one installed before.
        os.makedirs(os.path.dirname(stale), exist_ok=True)
        with open(stale, "w") as f:
            f.write("an earlier install's setup.exe")
        install = signing.in_tree(tree, ["cmake", "--install", signing.signed_build(tree)])
        self.assertNotEqual(install.returncode, 0, install.stdout)
        self.assertEqual(files_under(os.path.join(tree, "out")), [], install.stdout)


if __name__ == "__main__":
    unittest.main()
