"""A small client of the Chrome DevTools protocol, over Debian's python3-websocket, and a
headless chromium of our own that only loopback addresses can be reached from."""

import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket

# Where every address but loopback goes: nowhere. Chromium sends loopback past a proxy.
DEAD_PROXY = "http://127.0.0.1:9"


class Chromium:
    """A headless chromium with a temporary profile, stopped and removed by close()."""

    def __init__(self, program="chromium"):
        self.profile = tempfile.mkdtemp(prefix="zentavir-chromium-")
        arguments = [
            program,
            "--headless=new",
            "--no-sandbox",  # tests may run as root, where the sandbox refuses to start
            "--disable-gpu",
            "--remote-debugging-port=0",
            "--remote-allow-origins=*",
            "--user-data-dir=" + self.profile,
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-extensions",
            "--disable-default-apps",
            "--no-pings",
            "--proxy-server=" + DEAD_PROXY,
            "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
            "--lang=ru-RU",
            "--window-size=1280,900",
            "about:blank",
        ]
        self.process = subprocess.Popen(
            arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True
        )
        self.port = self._wait_for_port()

    def _wait_for_port(self):
        active = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("chromium ended with status %d" % self.process.returncode)
            try:
                with open(active) as f:
                    lines = f.read().split()
                if lines:
                    return int(lines[0])
            except FileNotFoundError:
                pass
            time.sleep(0.05)
        raise RuntimeError("chromium did not open its DevTools port")

    def page(self):
        """The DevTools connection of the first page."""
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port, timeout=10) as r:
            targets = json.load(r)
        page = next(t for t in targets if t["type"] == "page")
        return Session(page["webSocketDebuggerUrl"])

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Session:
    """One DevTools connection: commands answered in order, events kept until taken."""

    def __init__(self, url):
        self.socket = websocket.create_connection(url, timeout=30, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.answers = {}
        self.handlers = {}

    def on(self, method, handler):
        """Calls handler(params) for each event `method` as it arrives, instead of keeping it."""
        self.handlers[method] = handler

    def _receive(self):
        """Takes one message: an answer is kept by its id, an event handled or kept."""
        message = json.loads(self.socket.recv())
        method = message.get("method")
        if method is None:
            self.answers[message.get("id")] = message
        elif method in self.handlers:
            self.handlers[method](message.get("params", {}))
        else:
            self.events.append(message)

    def send(self, method, **params):
        self.next_id += 1
        sent = self.next_id
        self.socket.send(json.dumps({"id": sent, "method": method, "params": params}))
        # A handler may send commands of its own while this one waits.
        while sent not in self.answers:
            self._receive()
        message = self.answers.pop(sent)
        if "error" in message:
            raise RuntimeError("%s: %s" % (method, message["error"]))
        return message.get("result", {})

    def wait_for(self, method, timeout=20):
        """The parameters of the next event `method` (one kept already counts)."""
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    del self.events[i]
                    return event.get("params", {})
            if time.monotonic() > deadline:
                raise TimeoutError("no " + method)
            self._receive()

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def close(self):
        self.socket.close()
