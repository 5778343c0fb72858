#!/usr/bin/env python3
"""Home Assistant's MQTT integration as far as the bridge's messages reach it.

Reads a JSON list of MQTT messages, [{"topic", "payload", "retained"}] in the order a
subscriber got them, and takes them as Home Assistant does: device discovery creates,
updates and removes entities; each entity renders its templates with Jinja2's
ImmutableSandboxedEnvironment and an Undefined that logs, the environment Home
Assistant's template helper builds on; its availability follows its availability
topics, templates and mode. Prints a JSON object: "problems", every line Home Assistant
would log as a warning or an error (and what its entities would refuse), and
"entities", each entity by its unique id with what it shows.
"""

import datetime
import json
import sys

import jinja2
from jinja2.sandbox import ImmutableSandboxedEnvironment

problems = []
rendering = [""]


class LoggingUndefined(jinja2.Undefined):
    """Home Assistant's: using an undefined name logs a warning and renders empty."""

    def _log(self):
        problems.append(
            f"Template variable warning: {self._undefined_message} when rendering '{rendering[0]}'")

    def _fail_with_undefined_error(self, *args, **kwargs):
        try:
            return super()._fail_with_undefined_error(*args, **kwargs)
        except self._undefined_exception:
            problems.append(
                f"Template variable error: {self._undefined_message} when rendering '{rendering[0]}'")
            raise

    def __str__(self):
        self._log()
        return super().__str__()

    def __iter__(self):
        self._log()
        return super().__iter__()

    def __bool__(self):
        self._log()
        return super().__bool__()


environment = ImmutableSandboxedEnvironment(undefined=LoggingUndefined)

ABBREVIATIONS = {
    "p": "platform", "dev": "device", "o": "origin", "cmps": "components",
    "ids": "identifiers", "mf": "manufacturer", "mdl": "model", "sw": "sw_version",
    "hw": "hw_version", "sn": "serial_number", "stat_t": "state_topic",
    "cmd_t": "command_topic", "uniq_id": "unique_id", "unit_of_meas": "unit_of_measurement",
    "dev_cla": "device_class", "val_tpl": "value_template", "avty_t": "availability_topic",
    "avty": "availability", "avty_mode": "availability_mode", "stat_cla": "state_class",
    "ent_cat": "entity_category", "obj_id": "object_id", "url": "support_url",
}
SHARED = ("state_topic", "command_topic", "availability", "availability_topic",
          "availability_mode", "qos", "encoding")
PLATFORMS = ("sensor", "binary_sensor", "event", "button")
NOT_NUMERIC = (None, "enum", "timestamp", "date")
# DEVICE_CLASS_UNITS, for the classes a bridge of EnOcean sensors uses.
UNITS = {
    "temperature": {"°C", "°F", "K"}, "humidity": {"%"}, "moisture": {"%"}, "battery": {"%"},
    "illuminance": {"lx"}, "carbon_dioxide": {"ppm"}, "carbon_monoxide": {"ppm", "mg/m³"},
    "volatile_organic_compounds_parts": {"ppb", "ppm"}, "pm1": {"µg/m³"}, "pm25": {"µg/m³"},
    "pm10": {"µg/m³"}, "voltage": {"V", "mV"}, "current": {"A", "mA"}, "power": {"W", "kW"},
    "energy": {"Wh", "kWh", "MWh"}, "pressure": {"Pa", "hPa", "kPa", "bar", "mbar"},
    "atmospheric_pressure": {"Pa", "hPa", "kPa", "bar", "mbar"},
    "signal_strength": {"dB", "dBm"},
}
STATE_CLASSES = {"energy": {"total", "total_increasing"}}
BINARY_CLASSES = {"battery", "door", "window", "opening", "occupancy", "motion", "power",
                  "problem", "moisture", "smoke", "plug", "presence", "safety", "running",
                  "connectivity", None}
EVENT_CLASSES = {"button", "doorbell", "motion", None}


def expanded(value):
    if isinstance(value, dict):
        return {ABBREVIATIONS.get(k, k): expanded(v) for k, v in value.items()}
    if isinstance(value, list):
        return [expanded(v) for v in value]
    return value


def render(template, payload):
    """The template's output for a payload, as MqttValueTemplate gives it; None when it fails."""
    if template is None:
        return payload
    variables = {"value": payload}
    try:
        variables["value_json"] = json.loads(payload)
    except ValueError:
        pass
    rendering[0] = template
    try:
        return environment.from_string(template).render(variables).strip()
    except Exception as error:  # Home Assistant logs it and takes no state
        problems.append(f"Error rendering '{template}': {error!r}")
        return None


class Entity:
    def __init__(self, key, config):
        self.key = key
        self.config = config
        self.platform = config["platform"]
        self.state = None
        self.events = []
        availability = config.get("availability") or []
        if "availability_topic" in config:
            availability = [{"topic": config["availability_topic"]}]
        self.availability = availability
        self.available_by_topic = {a["topic"]: None for a in availability}

    def topics(self):
        return [self.config.get("state_topic")] + list(self.available_by_topic)

    @property
    def available(self):
        if not self.availability:
            return True
        verdicts = list(self.available_by_topic.values())
        mode = self.config.get("availability_mode", "latest")
        if mode == "all":
            return all(v is True for v in verdicts)
        if mode == "any":
            return any(v is True for v in verdicts)
        return getattr(self, "latest", None) is True

    def take(self, topic, payload, retained):
        for entry in self.availability:
            if entry["topic"] == topic:
                self.take_availability(entry, payload)
        if topic == self.config.get("state_topic") and payload != "":
            self.take_state(payload, retained)

    def take_availability(self, entry, payload):
        verdict = render(entry.get("value_template"), payload)
        if verdict == entry.get("payload_available", "online"):
            self.available_by_topic[entry["topic"]] = self.latest = True
        elif verdict == entry.get("payload_not_available", "offline"):
            self.available_by_topic[entry["topic"]] = self.latest = False

    def take_state(self, payload, retained):
        if self.platform == "button":
            return
        if self.platform == "event" and retained:
            return  # a replayed event is not an event
        shown = render(self.config.get("value_template"), payload)
        if shown is None or shown == "":
            return
        getattr(self, "take_" + self.platform)(shown)

    def numeric(self):
        c = self.config
        return ("unit_of_measurement" in c or "state_class" in c
                or c.get("device_class") not in NOT_NUMERIC)

    def take_sensor(self, shown):
        c = self.config
        if shown == "None":
            self.state = None
        elif self.numeric():
            try:
                float(shown)
                self.state = shown
            except ValueError:
                problems.append(f"Sensor {self.key} has non-numeric value: '{shown}'")
        elif c.get("device_class") == "enum" and shown not in c.get("options", []):
            problems.append(f"Sensor {self.key}: '{shown}' is not one of {c.get('options')}")
        elif c.get("device_class") == "timestamp":
            try:
                moment = datetime.datetime.fromisoformat(shown)
                if moment.tzinfo is None:
                    raise ValueError("no time zone")
                self.state = shown
            except ValueError as error:
                problems.append(f"Sensor {self.key}: '{shown}' is no timestamp ({error})")
        else:
            self.state = shown

    def take_binary_sensor(self, shown):
        if shown == self.config.get("payload_on", "ON"):
            self.state = "on"
        elif shown == self.config.get("payload_off", "OFF"):
            self.state = "off"
        elif shown == "None":
            self.state = None
        else:
            problems.append(f"No matching payload found for entity {self.key}: '{shown}'")

    def take_event(self, shown):
        try:
            event = json.loads(shown)
            event_type = event["event_type"]
        except (ValueError, KeyError, TypeError):
            problems.append(f"No valid JSON event payload for {self.key}: '{shown}'")
            return
        if event_type not in self.config["event_types"]:
            problems.append(f"Invalid event type {event_type} for {self.key}")
            return
        self.events.append(event_type)
        self.state = event_type

    def summary(self):
        return {"platform": self.platform, "state": self.state, "available": self.available,
                "events": self.events, "numeric": self.platform == "sensor" and self.numeric(),
                "device_class": self.config.get("device_class"),
                "name": self.config.get("name"), "device": self.config["device"]["name"]}


def check_component(key, config):
    platform = config.get("platform")
    if platform not in PLATFORMS:
        problems.append(f"{key}: unknown platform {platform}")
        return False
    if "unique_id" not in config:
        problems.append(f"{key}: a device's component needs a unique_id")
    device_class = config.get("device_class")
    if platform == "sensor" and device_class in UNITS:
        if config.get("unit_of_measurement") not in UNITS[device_class]:
            problems.append(f"{key}: unit {config.get('unit_of_measurement')} is not one of "
                            f"{device_class}'s")
        allowed = STATE_CLASSES.get(device_class, {"measurement", "total", "total_increasing"})
        if "state_class" in config and config["state_class"] not in allowed:
            problems.append(f"{key}: state class {config['state_class']} for {device_class}")
    if platform == "sensor" and device_class == "enum":
        if "state_class" in config or "unit_of_measurement" in config:
            problems.append(f"{key}: an enum has no unit and no state class")
    if platform == "binary_sensor" and device_class not in BINARY_CLASSES:
        problems.append(f"{key}: binary sensor class {device_class}")
    if platform == "event" and (device_class not in EVENT_CLASSES or not config.get("event_types")):
        problems.append(f"{key}: event class {device_class}, types {config.get('event_types')}")
    return True


def main():
    messages = json.load(sys.stdin)
    devices = {}  # config topic -> {component key -> Entity}
    retained = {}  # topic -> last retained payload, replayed to a new subscriber
    for message in messages:
        topic, payload = message["topic"], message["payload"]
        if message.get("retained", True):
            retained[topic] = payload
        if topic.endswith("/config") and "/device/" in topic:
            entities = devices.setdefault(topic, {})
            if payload == "":
                if not entities:
                    problems.append(f"Empty config on {topic} for a device that has none")
                entities.clear()
                continue
            config = expanded(json.loads(payload))
            if "name" not in config.get("origin", {}):
                problems.append(f"{topic}: origin without a name")
            for key, component in config["components"].items():
                if set(component) == {"platform"}:
                    entities.pop(key, None)  # removed from the device
                    continue
                merged = {k: config[k] for k in SHARED if k in config}
                merged.update(component)
                merged["device"] = config["device"]
                if not check_component(f"{topic} {key}", merged):
                    continue
                entity = Entity(merged["unique_id"], merged)
                entities[key] = entity
                for subscribed in entity.topics():
                    if subscribed in retained:
                        entity.take(subscribed, retained[subscribed], True)
            continue
        for entities in devices.values():
            for entity in entities.values():
                if topic in entity.topics():
                    entity.take(topic, payload, False)
    shown = {e.key: e.summary() for entities in devices.values() for e in entities.values()}
    json.dump({"problems": problems, "entities": shown}, sys.stdout, ensure_ascii=False)


main()
