#!/usr/bin/env python3
"""Runs scripts/translation-keys --check on a scratch tree of sources and tables: the sound
tree passes, and each broken copy fails with its fault code and the key or text named."""
import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[3] / "scripts" / "translation-keys"

SOURCES = {
    "app/page.cpp": """
#include "translations/tr.h"
#include "translations/time_zones.h"
// A comment holds "注释里的文本", which is no literal.
void show(bool live, const QString& reason, int count) {
  play->setToolTip(shell::trKey(live ? "停止" : "播放"));
  wake->setText(shell::trKey(reason == QStringLiteral("waking") ? "正在唤醒" : "连接中"));
  total->setText(shell::trParams("已选择 @count 台设备", {{"count", QString::number(count)}}));
  KQLog::info("只写进日志的文本");
  if (reply == "设备回复文本") return;
}
constexpr const char* kLater = shell::trNoop("稍后");
""",
    "app/translations/time_zones.h": """
inline constexpr std::array<std::string_view, 1> kTimeZoneKeys{
    "Europe/London",
};
""",
}

EXEMPT = {"entries": [{"file": "app/page.cpp", "reason": "the device's reply, compared", "texts": ["设备回复文本"]}]}

KEYS = ["停止", "播放", "正在唤醒", "连接中", "已选择 @count 台设备", "稍后", "Europe/London", "旧文本"]
VALUES = {
    "en": ["Stop", "Play", "Waking", "Connecting", "@count devices selected", "Later", "Dublin, London", "Old"],
    "de": ["Stopp", "Abspielen", "Wird geweckt", "Verbinden", "@count Geräte ausgewählt", "Später", "Dublin, London",
           "Alt"],
    "fr": ["Arrêter", "Lire", "Réveil", "Connexion", "@count appareils sélectionnés", "Plus tard", "Dublin, Londres",
           "Ancien"],
    "ja": ["停止", "再生", "起動中", "接続中", "@count 台選択済み", "後で", "ダブリン、ロンドン", "旧"],
}


def tables():
    out = {"zh_CN": {k: ("都柏林,伦敦" if k == "Europe/London" else k) for k in KEYS}}
    for code, values in VALUES.items():
        out[code] = dict(zip(KEYS, values))
    return out


class TranslationKeysCheck(unittest.TestCase):
    def run_check(self, change=None):
        """Writes the tree, lets `change(root, tables)` break it, runs the check: (status, output)."""
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            data = tables()
            for rel, text in SOURCES.items():
                (root / rel).parent.mkdir(parents=True, exist_ok=True)
                (root / rel).write_text(text, encoding="utf-8")
            (root / "exempt.json").write_text(json.dumps(EXEMPT, ensure_ascii=False), encoding="utf-8")
            if change:
                change(root, data)
            (root / "tables").mkdir(exist_ok=True)
            for code, table in data.items():
                path = root / "tables" / f"{code}.json"
                if not path.exists():
                    path.write_text(json.dumps(table, ensure_ascii=False), encoding="utf-8")
            run = subprocess.run([sys.executable, str(SCRIPT), "--check", "--tables", str(root / "tables"),
                                  "--exempt", str(root / "exempt.json"), str(root / "app")],
                                 capture_output=True, text=True, encoding="utf-8")
            return run.returncode, run.stdout + run.stderr

    def test_the_sound_tree_passes_and_lists_unused_keys(self):
        status, out = self.run_check()
        self.assertEqual(status, 0, out)
        self.assertIn("0 faults", out)
        self.assertIn('1 keys of zh_CN.json no code uses', out)
        self.assertIn('"旧文本"', out)
        self.assertNotIn('"waking"', out)

    def test_each_broken_tree_fails_with_its_code_and_key(self):
        def drop(code, key):
            return lambda root, t: t[code].pop(key)

        def value(code, key, text):
            return lambda root, t: t[code].__setitem__(key, text)

        def write(rel, data):
            def change(root, t):
                path = root / rel
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_bytes(data)
            return change

        def add_source(text):
            return write("app/extra.cpp", text.encode("utf-8"))

        def exempt(entries):
            return write("exempt.json", json.dumps({"entries": entries}, ensure_ascii=False).encode("utf-8"))

        def both(first, second):
            return lambda root, t: (first(root, t), second(root, t))

        rows = [
            ("a missing key", drop("fr", "稍后"), 'FAULT missing-key fr: "稍后"'),
            ("a key of a conditional argument", drop("de", "播放"), 'FAULT missing-key de: "播放"'),
            ("a zone of kTimeZoneKeys", drop("en", "Europe/London"), 'FAULT missing-key en: "Europe/London"'),
            ("@count dropped", value("de", "已选择 @count 台设备", "Geräte ausgewählt"),
             'FAULT placeholder-mismatch de: "已选择 @count 台设备"'),
            ("@count renamed @cnt", value("en", "已选择 @count 台设备", "@cnt devices selected"),
             'FAULT placeholder-mismatch en: "已选择 @count 台设备"'),
            ("an empty value", value("ja", "连接中", ""), 'FAULT empty-value ja: "连接中"'),
            ("Han characters in de", value("de", "稍后", "Später 稍后"), 'FAULT han-in-table de: "稍后"'),
            ("a value equal to its key in fr", value("fr", "停止", "停止"), 'FAULT value-equals-key fr: "停止"'),
            ("a literal shown without the look-up",
             add_source('void f() { label->setText(QStringLiteral("未翻译的文本")); }'),
             'FAULT shown-without-lookup app/extra.cpp:1: "未翻译的文本"'),
            ("a file that is not UTF-8", write("tables/de.json", b'{"later": "Sp\xe4ter"}'),
             "FAULT bad-file de.json: not UTF-8"),
            ("a value that is not a string", write("tables/fr.json", b'{"a": {"b": "c"}}'),
             'FAULT bad-file fr.json: the value of "a" is not a string'),
            ("a file that is not an object", write("tables/en.json", b'["Stop"]'), "FAULT bad-file en.json: not a JSON object"),
            ("a key written twice", write("tables/en.json", '{"停止": "Stop", "停止": "Halt"}'.encode("utf-8")),
             'FAULT bad-file en.json: repeats the key "停止"'),
            ("an exempt entry without a reason", exempt([{"file": "app/page.cpp", "texts": ["设备回复文本"]}]),
             "FAULT bad-exempt exempt.json:"),
            ("a reply's message that is no key", add_source('void f(Json& r) { r["message"] = ok ? "已应用。" : "失败。"; }'),
             'FAULT reply-not-key app/extra.cpp:1: "失败。"'),
            ("a failure reply's message that is no key",
             add_source('auto r = AiCommandResponse::failure("bad", std::string("回复") + "文本", id);'),
             'FAULT reply-not-key app/extra.cpp:1: "回复"'),
            ("a success reply's message that is no key",
             add_source('auto r = AiCommandResponse::success(data, "请求号", "已完成。");'),
             'FAULT reply-not-key app/extra.cpp:1: "已完成。"'),
            ("a reply's message exempted",
             both(add_source('void f(Json& r) { r["message"] = "失败。"; }'),
                  exempt([{"file": "app/extra.cpp", "reason": "wire text", "texts": ["失败。"]}])),
             'FAULT bad-exempt exempt.json app/extra.cpp: a reply\'s message is a key, not exempt: "失败。"'),
        ]
        for name, change, expected in rows:
            with self.subTest(name):
                status, out = self.run_check(change)
                self.assertEqual(status, 1, out)
                self.assertIn(expected, out)

    def test_literals_in_nested_parentheses_and_joined_literals_are_keys(self):
        def change(root, t):
            (root / "app" / "extra.cpp").write_text(
                'auto a = shell::trKey((busy) ? ("保存" "中") : "保存排序");\n'
                'auto b = shell::AppTranslationService::translate(u8"翻译", params);\n', encoding="utf-8")
            for code in t:
                t[code].update({"保存中": "x" if code != "zh_CN" else "保存中", "保存排序": "y" if code != "zh_CN" else "保存排序"})

        status, out = self.run_check(change)
        self.assertEqual(status, 1, out)
        for code in ("zh_CN", "en", "de", "fr", "ja"):
            self.assertIn(f'FAULT missing-key {code}: "翻译"', out)
        # The joined literal is one key; its parts and the other branch are not missing.
        self.assertNotRegex(out, r'missing-key \w+: "(保存|中|保存中|保存排序)"')


if __name__ == "__main__":
    unittest.main()
