"""The check that a lane kept its state from `up` on (wine_session.lane_problems), on a wineserver of
its own for an empty prefix: what each way of losing that state makes it say."""

import json
import os
import shutil
import subprocess
import unittest

import wine_session
from wine_session import lane_problems, start_server, started

# Not named lane-N: `down` takes those for lanes.
WORK = os.path.join(wine_session.WORK, "session-check")
PREFIX = os.path.join(WORK, "prefix")
STATE = os.path.join(WORK, "session.json")
LOG = os.path.join(WORK, "wineserver.log")


def stop(process):
    process.kill()
    process.wait(timeout=30)


class LaneCheckTest(unittest.TestCase):
    env = dict(wine_session.wine_env(), WINEPREFIX=PREFIX)

    def lane(self):
        """A lane as `up` leaves it, with a plain process for its desktop process: (server, desktop)."""
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(PREFIX)
        server, directory = start_server(self.env, PREFIX, LOG)
        self.addCleanup(stop, server)
        desktop = self.process()
        with open(STATE, "w") as f:
            json.dump({"wineserver": server.pid, "wineserver_started": started(server.pid), "server_dir": directory,
                       "desktop": desktop.pid, "desktop_started": started(desktop.pid)}, f)
        return server, desktop

    def process(self, env=None):
        """A process that lasts; with env, one that works on the prefix, as a Wine process does."""
        p = subprocess.Popen(["sleep", "60"], env=env, stdin=subprocess.DEVNULL)
        self.addCleanup(stop, p)
        return p

    def another_server(self, server):
        stop(server)
        self.addCleanup(stop, start_server(self.env, PREFIX, LOG)[0])

    def test_each_way_of_losing_the_lane_is_told(self):
        ended = "the wineserver started for the lane (pid {server}) has ended"
        cases = (
            ("kept", lambda server, desktop: None, []),
            ("server ended", lambda server, desktop: stop(server), [ended]),
            ("another server", lambda server, desktop: self.another_server(server),
             [ended, "other wineservers run for the lane"]),
            ("desktop ended", lambda server, desktop: stop(desktop),
             ["the lane's desktop process (pid {desktop}) has ended"]),
            ("process left", lambda server, desktop: self.process(self.env),
             ["processes still run in the lane 0.3 s after the test"]),
        )
        for label, damage, told in cases:
            with self.subTest(label):
                server, desktop = self.lane()
                damage(server, desktop)
                problems = lane_problems(STATE, leftover_seconds=0.3)
                self.assertEqual(len(problems), len(told), problems)
                for problem, start in zip(problems, told):
                    self.assertTrue(problem.startswith(start.format(server=server.pid, desktop=desktop.pid)), problem)
                self.doCleanups()
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
